// consumer: a program built against an installed Portability, the way a tool
// of the suite is. It includes the umbrella header alone, writes a line to
// the file named by its argument through the stream-format layer, reads it
// back and issues it in a catalogue message, so the output shows that the
// dispatcher component was found next to the installed library.
#include <cstdio>
#include <string>

#include "vexmar/Portability.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer <scratch file>\n");
    return 2;
  }
  const Port::StringBase<char> text("from the stream");
  {
    mrk::iostreams::filtering_ostream out;
    out.push(mrk::iostreams::device::file_sink(argv[1]));
    out << text.GetBuffer() << '\n';
  }
  std::string line;
  {
    mrk::iostreams::filtering_istream in;
    in.push(mrk::iostreams::device::file_source(argv[1]));
    std::getline(in, line);
  }
  Port_MsgManData::createObject("Portability", "consumer.cpp", __LINE__, "1.0")
      .issueWarning("The file path length of <%s> exceeds the allowed maximum file path length [%d]\n",
                    line.c_str(), 260);
  return line == text.GetBuffer() ? 0 : 1;
}
