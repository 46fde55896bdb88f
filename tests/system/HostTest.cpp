/*
 * Checks how address texts turn into numbers, how host names resolve to lists of addresses and
 * aliases, and how resolver statuses turn into socket codes and then into texts. The two classes
 * report failure differently: a bad address text issues one message and leaves the all-ones
 * number, while a failed look-up issues none, makes the host invalid and leaves its code in a last
 * error kept per thread. Where messages matter, a MessageLog is created before the object under
 * test, because construction is what issues them. The names used are numeric, local or impossible
 * to encode, so the results do not depend on a network.
 */
#include "vexmar/system/Host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Resolver.h"
#include "system/MessageLog.h"

namespace {

using ::testing::HasSubstr;
using test_system::MessageLog;

// The number of a.b.c.d in network byte order.
unsigned int NetworkNumber(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  const unsigned char bytes[4] = {a, b, c, d};
  unsigned int number = 0;
  std::memcpy(&number, bytes, sizeof(number));
  return number;
}

// Copies the texts into strings of its own, so a list taken from a host can still be compared
// after that host is destroyed.
std::vector<std::string> Addresses(const Port::Host& host) {
  std::vector<std::string> out;
  for (const Port::SocketAddress* a = host.AddressBegin(); a != host.AddressEnd(); ++a)
    out.push_back(a->ToString());
  return out;
}

std::vector<std::string> Aliases(const Port::Host& host) {
  std::vector<std::string> out;
  for (const Port::StringBase<char>* a = host.AliasBegin(); a != host.AliasEnd(); ++a)
    out.push_back(a->GetBuffer());
  return out;
}

// A name with a label longer than 63 characters: no query can carry it.
std::string UnencodableName() { return std::string(64, 'q') + ".example"; }

// The default number is 0, which keeps an untouched address distinct from a failed one, whose
// number is 0xFFFFFFFF.
TEST(SocketAddressTest, DefaultIsTheZeroAddress) {
  const Port::SocketAddress address;
  EXPECT_STREQ(address.ToString(), "0.0.0.0");
  EXPECT_STREQ(static_cast<const char*>(address), "0.0.0.0");
  EXPECT_EQ(address.GetAddress(), 0U);
}

TEST(SocketAddressTest, DottedTextsKeepTheirTextAndNumber) {
  struct Case {
    const char* text;
    unsigned int number;
  };
  // ToString must return the text as it was given, not a normalised form: "0x7f.1" stays "0x7f.1"
  // although its number is that of 127.0.0.1.
  const Case cases[] = {
      {"10.1.2.3", NetworkNumber(10, 1, 2, 3)},
      {"127.0.0.1", NetworkNumber(127, 0, 0, 1)},
      {"0.0.0.0", 0},
      {"255.255.255.254", NetworkNumber(255, 255, 255, 254)},
      {"10", NetworkNumber(0, 0, 0, 10)},         // one part: the whole number
      {"1.2.3", NetworkNumber(1, 2, 0, 3)},       // the last part fills the rest
      {"0x7f.1", NetworkNumber(127, 0, 0, 1)},    // hexadecimal part
      {"012.0.0.1", NetworkNumber(10, 0, 0, 1)},  // octal part
  };
  for (const Case& c : cases) {
    // A new log for each case, so a message from one text cannot be counted against the next.
    MessageLog messages;
    const Port::SocketAddress address(c.text);
    EXPECT_STREQ(address.ToString(), c.text);
    EXPECT_STREQ(static_cast<const char*>(address), c.text);
    EXPECT_EQ(address.GetAddress(), c.number) << c.text;
    EXPECT_TRUE(messages.issued().empty()) << c.text;
  }
}

TEST(SocketAddressTest, TextsThatAreNoAddressIssueTheErrorAndAreAllOnes) {
  // Far longer than any address; it must come back whole both from ToString and in the message.
  const std::string huge(100000, '1');
  const char* const cases[] = {
      "abc", "", "1.2.3.4 junk", " 1.2.3.4", "1.2.3.4\n", "256.1.1.1", "1.2.3.4.5", "1..2",
      "255.255.255.255", "0xffffffff", "4294967295", "-1", huge.c_str(),
  };
  for (const char* text : cases) {
    MessageLog messages;
    const Port::SocketAddress address(text);
    EXPECT_STREQ(address.ToString(), text);
    EXPECT_EQ(address.GetAddress(), 0xFFFFFFFFu) << text;
    const std::vector<std::string> issued = messages.issued();
    // Asserted, not just expected, because the lines below index the first message.
    ASSERT_EQ(issued.size(), 1U) << text;
    EXPECT_THAT(issued[0], HasSubstr("issueErrorMsg(Portability,Port_Host,"));
    EXPECT_THAT(issued[0], HasSubstr(",Error Creating Socket : " + std::string(text) + "\n)"));
  }
}

TEST(SocketAddressTest, NullTextIsTheEmptyTextAndNoAddress) {
  MessageLog messages;
  const Port::SocketAddress address(nullptr);
  EXPECT_STREQ(address.ToString(), "");
  EXPECT_EQ(address.GetAddress(), 0xFFFFFFFFu);
  ASSERT_EQ(messages.issued().size(), 1U);
  EXPECT_THAT(messages.issued()[0], HasSubstr(",Error Creating Socket : \n)"));
}

TEST(SocketAddressTest, CopiesAreDeep) {
  auto original = std::make_unique<Port::SocketAddress>("10.1.2.3");
  Port::SocketAddress copy(*original);
  Port::SocketAddress assigned;
  assigned = *original;
  // The original is destroyed before the copies are read, so a copy that shared its text would be
  // left pointing at freed memory.
  original.reset();
  EXPECT_STREQ(copy.ToString(), "10.1.2.3");
  EXPECT_STREQ(assigned.ToString(), "10.1.2.3");
  EXPECT_EQ(assigned.GetAddress(), NetworkNumber(10, 1, 2, 3));
  // Self-assignment must keep the text; an assignment that released its own buffer before copying
  // would lose it.
  assigned = assigned;
  EXPECT_STREQ(assigned.ToString(), "10.1.2.3");
}

TEST(HostTest, DefaultResolvesLocalhostToTheLoopbackAddress) {
  const Port::Host host;
  EXPECT_TRUE(host.IsValid());
  EXPECT_EQ(Port::Host::GetLastError(), 0);
  EXPECT_STREQ(host.GetName().GetBuffer(), "localhost");
  EXPECT_EQ(host.GetAddrType(), Port::Host::IPv4);
  // Pins the numeric value of the enumerator as well as its name.
  EXPECT_EQ(host.GetAddrType(), 0);
  EXPECT_THAT(Addresses(host), ::testing::Contains("127.0.0.1"));
}

TEST(HostTest, NamesThatResolveWithoutANetwork) {
  // Zeroed and passed one byte short, so the name stays terminated even if gethostname truncates
  // it.
  char own[256] = {};
  ASSERT_EQ(::gethostname(own, sizeof(own) - 1), 0);
  // Addresses that must be among the results; others may appear too. The machine's own name has
  // none listed because its address varies, so it only has to yield at least one.
  struct Case {
    std::string name;
    std::vector<std::string> mustList;
  };
  const Case cases[] = {
      {"localhost", {"127.0.0.1"}},
      {"LOCALHOST", {"127.0.0.1"}},  // the canonical name differs only in case: no alias
      {"127.0.0.1", {"127.0.0.1"}},
      {"10.1.2.3", {"10.1.2.3"}},
      {"10", {"0.0.0.10"}},
      {own, {}},
  };
  for (const Case& c : cases) {
    MessageLog messages;
    const Port::Host host(c.name.c_str());
    ASSERT_TRUE(host.IsValid()) << c.name;
    EXPECT_EQ(Port::Host::GetLastError(), 0) << c.name;
    // The name is kept as the caller spelled it: "LOCALHOST" is not replaced by the resolver's
    // canonical form.
    EXPECT_EQ(host.GetName().GetBuffer(), c.name);
    const std::vector<std::string> addresses = Addresses(host);
    EXPECT_FALSE(addresses.empty()) << c.name;
    for (const std::string& a : c.mustList) EXPECT_THAT(addresses, ::testing::Contains(a)) << c.name;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      for (std::size_t j = i + 1; j < addresses.size(); ++j)
        EXPECT_NE(addresses[i], addresses[j]) << c.name << ": listed twice";
    }
    for (const std::string& alias : Aliases(host))
      EXPECT_NE(::strcasecmp(alias.c_str(), c.name.c_str()), 0) << c.name << ": alias is the name";
    EXPECT_TRUE(messages.issued().empty()) << c.name;
  }
  EXPECT_TRUE(Aliases(Port::Host("127.0.0.1")).empty());
  EXPECT_TRUE(Aliases(Port::Host("LOCALHOST")).empty());
}

TEST(HostTest, NamesThatCannotResolveAreInvalidWithTheResolversCode) {
  const std::string unencodable = UnencodableName();
  // Here the overlong label sits in the middle, so a check of the first label alone would not
  // catch it.
  const std::string inner = "a." + std::string(64, 'z') + ".b";
  for (const std::string& name : {unencodable, inner}) {
    // The expected code comes from asking the resolver directly with IPv4 stream hints, since the
    // status for such a name may differ between C libraries.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (list != nullptr) ::freeaddrinfo(list);
    ASSERT_NE(status, 0) << name;

    MessageLog messages;
    const Port::Host host(name.c_str());
    EXPECT_FALSE(host.IsValid()) << name;
    EXPECT_EQ(Port::Host::GetLastError(), Port::platform::ResolverErrorCode(status)) << name;
    EXPECT_EQ(host.AddressBegin(), host.AddressEnd()) << name;
    EXPECT_EQ(host.AliasBegin(), host.AliasEnd()) << name;
    EXPECT_EQ(host.GetName().GetBuffer(), name);
    EXPECT_TRUE(messages.issued().empty()) << name;
  }
}

TEST(HostTest, NullAndEmptyNamesAreInvalidAndNotFound) {
  // The cast gives both list elements the type const char*; a bare nullptr beside "" would not
  // deduce.
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    const Port::Host host(name);
    EXPECT_FALSE(host.IsValid());
    EXPECT_STREQ(host.GetName().GetBuffer(), "");
    EXPECT_EQ(host.AddressBegin(), host.AddressEnd());
    EXPECT_EQ(Port::Host::GetLastError(), 11001);
  }
}

TEST(HostTest, LastErrorBelongsToTheThreadAndClearsOnSuccess) {
  const Port::Host bad(UnencodableName().c_str());
  const int failed = Port::Host::GetLastError();
  EXPECT_NE(failed, 0);
  // Starts at -1 so that a 0 afterwards proves the thread ran and stored its own value.
  int other = -1;
  std::thread([&other] { other = Port::Host::GetLastError(); }).join();
  EXPECT_EQ(other, 0) << "a new thread has made no look-up";
  EXPECT_EQ(Port::Host::GetLastError(), failed);
  const Port::Host good("127.0.0.1");
  EXPECT_EQ(Port::Host::GetLastError(), 0);
}

TEST(HostTest, CopiesAreDeep) {
  auto original = std::make_unique<Port::Host>("localhost");
  const Port::Host copy(*original);
  // Starts as an invalid host, so the assignment has to replace the failed state as well as the
  // name and addresses.
  Port::Host assigned(nullptr);
  assigned = *original;
  const std::vector<std::string> expected = Addresses(*original);
  EXPECT_NE(copy.AddressBegin(), original->AddressBegin());
  original.reset();
  for (const Port::Host* host : {&copy, static_cast<const Port::Host*>(&assigned)}) {
    EXPECT_TRUE(host->IsValid());
    EXPECT_STREQ(host->GetName().GetBuffer(), "localhost");
    EXPECT_EQ(Addresses(*host), expected);
  }
}

TEST(HostErrorTest, ResolverCodesMapToSocketsCodes) {
  struct Case {
    int resolverCode;
    int code;
  };
  // Two resolver codes may share one result, and a status the resolver does not define, such as
  // -12345, gets the same 10107 as EAI_SYSTEM.
  const Case cases[] = {
      {0, 0},
      {EAI_NONAME, 11001},
      {EAI_AGAIN, 11002},
      {EAI_FAIL, 11003},
      {EAI_NODATA, 11004},
      {EAI_ADDRFAMILY, 11004},
      {EAI_BADFLAGS, 10022},
      {EAI_FAMILY, 10047},
      {EAI_SOCKTYPE, 10044},
      {EAI_SERVICE, 10109},
      {EAI_MEMORY, 8},
      {EAI_SYSTEM, 10107},
      {-12345, 10107},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Port::platform::ResolverErrorCode(c.resolverCode), c.code) << "resolver code " << c.resolverCode;
}

TEST(HostErrorTest, EveryCodeHasItsText) {
  struct Case {
    int code;
    const char* text;
  };
  // The trailing newline belongs to each text. Codes without a text of their own share the last
  // one, including 0 and some that ResolverErrorCode returns: EAI_SYSTEM becomes 10107, which
  // reads "Error creating socket/host\n".
  const Case cases[] = {
      {10004, "A blocking Windows Socket 1.1 call was canceled through WSACancelBlockingCall\n"},
      {10014, "The name parameter is not a valid part of the user address space\n"},
      {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still "
              "processing a callback function\n"},
      {10050, "The network subsystem has failed\n"},
      {10067, "Limit on the number of tasks supported by the Windows Sockets implementation has been "
              "reached.\n"},
      {10091, "Indicates that the underlying network subsystem is not ready for network communication.\n"},
      {10092, "The version of Windows Sockets support requested is not provided by this particular "
              "Windows Sockets implementation.\n"},
      {10093, "A successful WSAStartup call must occur before using this function\n"},
      {11001, "Authoritative Answer Host not found\n"},
      {11002, "Nonauthoritative Host not found, or server failure\n"},
      {11003, "A nonrecoverable error occurred\n"},
      {11004, "Valid name, no data record of requested type\n"},
      {0, "Error creating socket/host\n"},
      {10022, "Error creating socket/host\n"},
      {10107, "Error creating socket/host\n"},
      {-1, "Error creating socket/host\n"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Port::Host::GetErrorText(c.code), c.text) << "code " << c.code;
}

}  // namespace
