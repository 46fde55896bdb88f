/*
 * Checks the message value class and the manager interface. The Message tests cover stored fields,
 * sub-class texts picked by their prefix, and copies that share nothing with their source. The
 * MsgMan tests call the base class's type switches through a manager that leaves them alone, and
 * then compare the position of the virtual functions in the vtable with a fixed table, so that a
 * reordered or inserted virtual function is noticed.
 */
#include "vexmar/messages/Message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "vexmar/messages/MsgMan.h"

using M = Port_MsgMan;

namespace {

// Pins the number of each enumerator, so inserting one in the middle or reordering them fails
// here. The recorded logs of the dispatcher tests show types by these numbers, for example 5 for
// MsgFatal.
TEST(MsgType, FixedValues) {
  const std::vector<std::pair<M::MsgType, int>> rows = {
      {M::MsgError, 0}, {M::MsgWarning, 1},  {M::MsgStatus, 2},
      {M::MsgDebug, 3}, {M::MsgInternal, 4}, {M::MsgFatal, 5},
      {M::MsgUserFatal, 6}, {M::MsgInfo, 7}, {M::MsgException, 8},
  };
  for (const auto& [type, value] : rows) EXPECT_EQ(static_cast<int>(type), value) << value;
}

TEST(Message, FieldsAndSubClasses) {
  Port_Message empty;
  EXPECT_EQ(empty.getMsgNum(), 0);
  EXPECT_EQ(empty.getMsgAlias(), nullptr);
  EXPECT_EQ(empty.getMsgText(), nullptr);
  EXPECT_EQ(empty.getMsgSubClass("XML"), nullptr);

  std::string alias = "NoFile";
  std::wstring text = L"Cannot open '%s'.\n";
  Port_Message m(12, alias.c_str(), text.c_str());
  alias = "changed";  // the message holds copies
  text = L"changed";
  EXPECT_EQ(m.getMsgNum(), 12);
  EXPECT_STREQ(m.getMsgAlias(), "NoFile");
  EXPECT_STREQ(m.getMsgText(), L"Cannot open '%s'.\n");

  struct Row {
    const wchar_t* added;
    const wchar_t* xml;
    const wchar_t* html;
  };
  // The rows build on each other, as they all add to the same message. The second and third
  // columns are the whole state expected after the add, not only its effect: "XMLX" replaces the
  // XML text and leaves the HTML text of the row before. A null in a column means that no such
  // text is stored yet.
  const std::vector<Row> rows = {
      {L"XML<m/>", L"XML<m/>", nullptr},   // prefix kept
      {L"HTM <b>", L"XML<m/>", nullptr},   // HTM but not HTML: ignored
      {L"xml<m/>", L"XML<m/>", nullptr},   // case-sensitive
      {L"HTML<b>", L"XML<m/>", L"HTML<b>"},
      {L"XMLX", L"XMLX", L"HTML<b>"},      // replaces the earlier one
      {L"", L"XMLX", L"HTML<b>"},
      {nullptr, L"XMLX", L"HTML<b>"},
  };
  for (const Row& row : rows) {
    m.addMsgSubClass(row.added);
    const std::string label = testing_msg::str(row.added);
    EXPECT_STREQ(m.getMsgSubClass("XML"), row.xml) << label;
    if (row.html != nullptr) {
      EXPECT_STREQ(m.getMsgSubClass("HTML"), row.html) << label;
    } else {
      EXPECT_EQ(m.getMsgSubClass("HTML"), nullptr) << label;
    }
  }
  // Both sub-classes are stored by now, so a null result comes from the lookup itself: it wants
  // the exact kind, without other case, trailing blank or shortened name.
  for (const char* kind : {"xml", "Html", "XML ", "", "HTM"})
    EXPECT_EQ(m.getMsgSubClass(kind), nullptr) << kind;
  EXPECT_EQ(m.getMsgSubClass(nullptr), nullptr);
}

TEST(Message, CopiesAreDeep) {
  Port_Message m(3, "A", L"text");
  m.addMsgSubClass(L"XML<x/>");
  Port_Message copy(m);
  // Different addresses with equal text show a copied buffer; a shared one would be freed twice.
  EXPECT_NE(copy.getMsgText(), m.getMsgText());
  EXPECT_STREQ(copy.getMsgText(), L"text");
  EXPECT_STREQ(copy.getMsgSubClass("XML"), L"XML<x/>");
  EXPECT_EQ(copy.getMsgSubClass("HTML"), nullptr);

  // The target starts with null alias and text, so the assignment has to go from null to owned
  // strings.
  Port_Message other(9, nullptr, nullptr);
  other = m;
  // Changing the source after the assignment must not show in the target, which keeps "XML<x/>".
  m.addMsgSubClass(L"XML<changed/>");
  EXPECT_EQ(other.getMsgNum(), 3);
  EXPECT_STREQ(other.getMsgAlias(), "A");
  EXPECT_STREQ(other.getMsgSubClass("XML"), L"XML<x/>");
  // The reference turns the next line into a self-assignment. An operator that freed its strings
  // before copying them would read freed memory here.
  Port_Message& self = other;
  other = self;
  EXPECT_STREQ(other.getMsgText(), L"text");
}

// A manager that overrides only the pure operations.
class BareManager : public testing_msg::RecordingManager {
 public:
  using RecordingManager::RecordingManager;
};

TEST(MsgMan, BaseSwitchesKeepEveryTypeOff) {
  testing_msg::CallLog log;
  BareManager manager(log);
  Port_MsgMan& base = manager;
  // Runs over the nine types 0 to 8 and one value beyond each end, so the base switches must also
  // cope with numbers that are no enumerator.
  for (int t = -1; t <= 9; ++t) {
    const auto type = static_cast<M::MsgType>(t);
    base.turnOnMsg(type);
    EXPECT_FALSE(base.isMsgOn(type)) << t;
    base.turnOffMsg(type);
    EXPECT_FALSE(base.isMsgOn(type)) << t;
  }
  // The switches must not be carried out by way of an operation that the recording manager logs.
  EXPECT_TRUE(log.entries().empty());
}

// The vtable index of a virtual member function under the Itanium C++ ABI
// (the ABI of every compiler this library builds with on POSIX): a pointer to
// a virtual member holds 1 + the byte offset of its slot.
template <class C, class F>
std::size_t slotOf(F C::*member) {
  // Mirrors the two words of a member pointer in this ABI. Only the first is used; the second is
  // the adjustment of the object pointer.
  struct Raw {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  // Stops the build where member pointers have another size, since the copy below would then read
  // the wrong bytes.
  static_assert(sizeof(member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, a stored value of 17 means byte offset 16, which is entry 2.
  return (raw.ptr - 1) / sizeof(void*);
}

// A derived struct may form this pointer even if flush is protected, provided that it names itself
// and not the base. It is used for its static function only; no object is made.
struct FlushSlot : Port_MsgMan {
  static std::size_t slot() { return slotOf(&FlushSlot::flush); }
};

TEST(MsgMan, OperationsSitInTheirSlots) {
  using Type = M::MsgType;
  using Issue = void (M::*)(const char*, const char*, int, const char*, const char*, va_list);
  using ByNum = void (M::*)(const char*, const char*, int, const char*, int, va_list);
  // printMsg is overloaded, so its address is ambiguous until a cast names one signature. The
  // Issue and ByNum casts in the table pick a signature in the same way.
  auto printNum = static_cast<void (M::*)(Type, const wchar_t*, int, const char*, const char*, int,
                                          const char*)>(&M::printMsg);
  auto printNoNum = static_cast<void (M::*)(Type, const wchar_t*, const char*, const char*, int,
                                            const char*)>(&M::printMsg);
  // The destructor takes two entries in this ABI (complete and deleting), so
  // slot n of the interface is entry n + 1.
  const std::vector<std::pair<std::size_t, std::size_t>> rows = {
      {1, slotOf(&M::setClean)},          {2, slotOf(&M::getClean)},
      {3, slotOf(&M::setAbortFlag)},      {4, slotOf(&M::getAbortFlag)},
      {5, slotOf(&M::output)},            {6, slotOf(&M::msgWrite)},
      {7, slotOf(&M::msgFormat)},         {8, slotOf(&M::setMaxLineWidth)},
      {9, slotOf(&M::getMaxLineWidth)},   {10, FlushSlot::slot()},
      {11, slotOf(&M::enable)},           {12, slotOf(&M::disable)},
      {13, slotOf(&M::isEnabled)},        {14, slotOf(&M::msgMessage)},
      {15, slotOf(printNum)},             {16, slotOf(printNoNum)},
      {17, slotOf(Issue(&M::msgStatus))}, {18, slotOf(Issue(&M::msgError))},
      {19, slotOf(Issue(&M::msgInfo))},   {20, slotOf(Issue(&M::msgWarning))},
      {21, slotOf(Issue(&M::msgInternal))}, {22, slotOf(Issue(&M::msgFatal))},
      {23, slotOf(Issue(&M::msgUserFatal))}, {24, slotOf(Issue(&M::msgDebug))},
      {25, slotOf(ByNum(&M::msgStatusByNum))}, {26, slotOf(ByNum(&M::msgErrorByNum))},
      {27, slotOf(ByNum(&M::msgInfoByNum))}, {28, slotOf(ByNum(&M::msgWarningByNum))},
      {29, slotOf(ByNum(&M::msgInternalByNum))}, {30, slotOf(ByNum(&M::msgFatalByNum))},
      {31, slotOf(ByNum(&M::msgUserFatalByNum))}, {32, slotOf(ByNum(&M::msgDebugByNum))},
      {33, slotOf(&M::getStatCount)},     {34, slotOf(&M::getErrCount)},
      {35, slotOf(&M::getWarnCount)},     {36, slotOf(&M::getInfoCount)},
      {37, slotOf(&M::getIntCount)},      {38, slotOf(&M::getFatalCount)},
      {39, slotOf(&M::getUserFatalCount)}, {40, slotOf(&M::getDbgCount)},
      {41, slotOf(&M::resetStatCount)},   {42, slotOf(&M::resetErrCount)},
      {43, slotOf(&M::resetWarnCount)},   {44, slotOf(&M::resetInfoCount)},
      {45, slotOf(&M::resetIntCount)},    {46, slotOf(&M::resetFatalCount)},
      {47, slotOf(&M::resetUserFatalCount)}, {48, slotOf(&M::resetDbgCount)},
      {49, slotOf(&M::turnOffMsg)},       {50, slotOf(&M::turnOnMsg)},
      {51, slotOf(&M::isMsgOn)},
  };
  // For example, setClean is slot 1 and must be entry 2, behind the destructor's entries 0 and 1.
  for (const auto& [slot, entry] : rows) EXPECT_EQ(entry, slot + 1) << "slot " << slot;
}

}  // namespace
