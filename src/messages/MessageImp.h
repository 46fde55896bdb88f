// MessageImp.h (private)
//
// Port_MessageImp: the fields of one catalogue entry, every text owned and
// copied deeply.
#pragma once

class Port_MessageImp {
 public:
  Port_MessageImp();
  Port_MessageImp(int num, const char* alias, const wchar_t* text);
  Port_MessageImp(const Port_MessageImp& other);
  Port_MessageImp& operator=(const Port_MessageImp& other);
  virtual ~Port_MessageImp();

  void addMsgSubClass(const wchar_t* text);
  int getMsgNum() const { return number_; }
  const char* getMsgAlias() const { return alias_; }
  const wchar_t* getMsgText() const { return text_; }
  const wchar_t* getMsgSubClass(const char* kind) const;

 private:
  void freeTexts();

  int number_ = 0;
  char* alias_ = nullptr;
  wchar_t* text_ = nullptr;
  wchar_t* html_ = nullptr;
  wchar_t* xml_ = nullptr;
};
