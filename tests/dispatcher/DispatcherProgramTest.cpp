// A program whose main only issues messages, with no set-up code and VEXMAR
// unset: start-up finds the component next to the library, and the messages
// come out formatted with their catalogue numbers on the right streams; with
// LANGUAGE=japanese in the translations of the built-in Japanese catalogue.
#include <map>
#include <set>
#include <sys/wait.h>

#include "DispatcherTestSupport.h"

namespace dispatcher_test {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the test program with `mode` (and `argument`, when given) in an
// environment without installation roots, plus `env` ("NAME=value ..." or
// empty).
ProgramRun runProgram(const char* mode, const std::string& env, const std::string& argument = "") {
  const std::string out = TempPath(std::string(mode) + ".out");
  const std::string err = TempPath(std::string(mode) + ".err");
  const std::string command = "env -u VEXMAR -u MYVEXMAR -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u VMR_NO_MESSAGE_HEADER "
                              "-u VMR_MAXLINEWIDTH -u VMR_PORTABILITY_MSGMAN_MACRO_SRC " +
                              env + " '" + PORT_MSGPROG + "' " + mode + (argument.empty() ? "" : " '" + argument + "'") + " >'" + out +
                              "' 2>'" + err + "'";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

TEST(ProgramTest, MessagesWithoutSetUpComeFormattedWithNumbers) {
  const ProgramRun run = runProgram("plain", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Checking 3 files.\n");
  EXPECT_EQ(run.err,
            "WARNING:Portability:40 - The file path length of </data/deep> exceeds the\n"
            "   allowed maximum file path length [260]\n"
            "ERROR:Portability:20 - Bad index.\n"
            "INFO:Portability - Nothing else to say, reader.\n"
            "ERROR:Portability:50 - dll library <libMissing.so> does not exist.\n"
            "EXCEPTION:Portability:msgprog.cpp:42:1.3 - NULL pointer\n");
}

TEST(ProgramTest, JapaneseShowsTheTranslations) {
  const ProgramRun run = runProgram("plain", "LANGUAGE=japanese LC_ALL=C.UTF-8");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Checking 3 files.\n") << "untranslated texts stay";
  EXPECT_EQ(run.err,
            "WARNING:Portability:40 - ファイルパス </data/deep> の長さが許容される最大の長さ [260] を超えています\n"
            "ERROR:Portability:20 - インデックスが不正です。\n"
            "INFO:Portability - Nothing else to say, reader.\n"
            "ERROR:Portability:50 - dll ライブラリ <libMissing.so> が存在しません。\n"
            "EXCEPTION:Portability:msgprog.cpp:42:1.3 - NULL ポインタ\n");
}

TEST(ProgramTest, TheLocaleChoosesJapaneseWhenLanguageIsUnset) {
  const ProgramRun run = runProgram("fatal", "LANG=ja_JP.UTF-8 LC_CTYPE=C.UTF-8");
  EXPECT_EQ(run.status, 69);
  EXPECT_EQ(run.err.rfind("FATAL_ERROR:Portability:msgprog.cpp:", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(":20 - インデックスが不正です。"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("このプロセスは終了します"), std::string::npos) << "the trailer is translated too";
}

TEST(ProgramTest, AFatalMessageEndsWithItsCodeAfterTheTrailer) {
  const ProgramRun run = runProgram("fatal", "");
  EXPECT_EQ(run.status, 69);
  EXPECT_EQ(run.err,
            "FATAL_ERROR:Portability:msgprog.cpp:100:1.3:20 - Bad index. This process will\n"
            "   now terminate. For help with this error, contact Vexmar technical support.\n");
}

TEST(ProgramTest, AnUnsupportedLanguageWarnsAndFallsBackToEnglish) {
  const ProgramRun run = runProgram("fatal", "LANGUAGE=klingon");
  EXPECT_EQ(run.status, 69);
  EXPECT_EQ(run.err.rfind("WARNING: klingon is not supported as a language.  Using usenglish.\n", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(":20 - Bad index."), std::string::npos) << run.err;
}

// The installation's catalogue of a tool's module, in both languages: the
// Japanese text of 101 takes other arguments than the usenglish one, so the
// usenglish text is shown and the catalogue problem reported.
TEST(ProgramTest, InstalledCataloguesTranslateToolMessages) {
  const std::string root = std::string(PORT_FIXTURES_DIR) + "/msgcat";
  const ProgramRun english = runProgram("tool", "VEXMAR='" + root + "'");
  EXPECT_EQ(english.status, 0);
  EXPECT_EQ(english.err,
            "INFO:TestTool:100 - Opened a.db with 3 records.\n"
            "INFO:TestTool:101 - Closing the session.\n");
  const ProgramRun japanese = runProgram("tool", "VEXMAR='" + root + "' LANGUAGE=de:jp LC_ALL=C.UTF-8");
  EXPECT_EQ(japanese.status, 0);
  EXPECT_EQ(japanese.err,
            "WARNING:Portability:60 - メッセージカタログ: message 101 of module TestTool: the japanese\n"
            "   text takes other arguments than the usenglish one and is not used。\n"
            "INFO:TestTool:100 - a.db を開きました (3 レコード)。\n"
            "INFO:TestTool:101 - Closing the session.\n");
}

// True when `bytes` is well-formed UTF-8 holding no character that XML 1.0
// forbids.
bool isXmlUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= bytes.size() + (extra == 0 ? 1 : 0)) return false;
    unsigned int cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr unsigned int kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 && cp != '\n' && cp != '\t' && cp != '\r') return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// File names that are not valid in the locale's encoding (Latin-1, broken
// UTF-8) come out of every kind of message byte for byte as they went in,
// on the console; the XML log shows each such byte as a reference to the
// replacement character and stays valid XML.
TEST(ProgramTest, UndecodableBytesComeOutAsTheyWentIn) {
  const std::string xml = TempPath("bytes.xml");
  const ProgramRun run = runProgram("bytes", "LC_ALL=C.UTF-8", xml);
  const std::string names = "caf\xe9.txt or a\xff\xfe\xc3.txt";
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.out, "Cannot open " + names + ".\n"
                     "DEBUG - Cannot open " + names + ".\n");
  EXPECT_EQ(run.err, "ERROR:Portability - Cannot open " + names + ".\n"
                     "WARNING:Portability - Cannot open " + names + ".\n"
                     "INFO:Portability - Cannot open " + names + ".\n"
                     "INTERNAL_ERROR:Portability:open\xe9.cpp:6:1.3 - Cannot open " + names + ".\n"
                     "ERROR:Portability - Cannot open " + names + ".\n"
                     "FATAL_ERROR:Portability:open\xe9.cpp:8:1.3 - Cannot open " + names + ". This\n"
                     "   process will now terminate. For help with this error, contact Vexmar\n"
                     "   technical support.\n");
  const std::string log = ReadFile(xml);
  std::remove(xml.c_str());
  EXPECT_TRUE(isXmlUtf8(log)) << log;
  const std::string shown = "Cannot open caf&#xFFFD;.txt or a&#xFFFD;&#xFFFD;&#xFFFD;.txt.&#10;</message>\n";
  const char* const kinds[] = {"status", "debug", "error", "warning", "info", "internal", "error", "fatal"};
  std::size_t at = 0;
  for (const char* kind : kinds) {
    const std::size_t record = log.find(std::string("<message type=\"") + kind + "\"", at);
    ASSERT_NE(record, std::string::npos) << kind << " in " << log;
    const std::size_t text = log.find('>', record) + 1;
    EXPECT_EQ(log.compare(text, shown.size(), shown), 0) << kind << ": " << log.substr(record);
    at = text;
  }
  EXPECT_NE(log.find("file=\"src&#xFFFD;/open&#xFFFD;.cpp\""), std::string::npos) << log;
}

// Eight threads, 200 messages each, two lines a message: every message
// comes out whole, its two lines together, none lost.
TEST(ProgramTest, EightThreadsNeverInterleaveLines) {
  const ProgramRun run = runProgram("threads", "");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < run.err.size()) {
    const std::size_t end = run.err.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the output ends in a whole line";
    lines.push_back(run.err.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 8u * 200u * 2u);
  std::set<std::pair<int, int>> seen;
  for (std::size_t k = 0; k < lines.size(); k += 2) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(lines[k].c_str(), "ERROR:Portability - Thread %d sends message %d", &t, &i), 2) << lines[k];
    const std::string whole = lines[k] + " " + lines[k + 1].substr(3);
    EXPECT_EQ(whole, "ERROR:Portability - Thread " + std::to_string(t) + " sends message " + std::to_string(i) +
                         " of its run, with enough words to fill a line.")
        << lines[k] << "\n" << lines[k + 1];
    EXPECT_EQ(lines[k + 1].rfind("   ", 0), 0u) << lines[k + 1];
    EXPECT_TRUE(seen.insert({t, i}).second) << "twice: " << lines[k];
  }
  EXPECT_EQ(seen.size(), 1600u);
}

}  // namespace
}  // namespace dispatcher_test
