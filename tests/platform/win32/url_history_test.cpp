// The history port through COM against a history object of the test's own.
// Wine's CLSID_CUrlHistory answers E_NOTIMPL to every call and keeps nothing,
// so the test registers a class object for that class id in its apartment;
// the unchanged port then reaches it through CoCreateInstance. What a real
// history does with the pages can only be seen on Windows.
#include "platform/url_history.h"
#include "transfer/history_entry.h"

#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <urlhist.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tavrolunde::platform {
namespace {

struct AddedUrl {
  std::wstring url, title;
  DWORD flags;
};

// One object serves every CoCreateInstance: it records what AddUrl is given.
class RecordingHistory : public IUrlHistoryStg2, public IClassFactory {
 public:
  std::vector<AddedUrl> added;
  HRESULT addResult = S_OK;

  // IUnknown, shared by both interfaces; the test owns the object.
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IUrlHistoryStg || iid == IID_IUrlHistoryStg2) {
      *object = static_cast<IUrlHistoryStg2*>(this);
    } else if (iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // IClassFactory
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, object);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  // IUrlHistoryStg2: only AddUrl is used.
  STDMETHODIMP AddUrl(LPCOLESTR url, LPCOLESTR title, DWORD flags) override {
    added.push_back({url ? url : L"", title ? title : L"", flags});
    return addResult;
  }
  STDMETHODIMP DeleteUrl(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP QueryUrl(LPCOLESTR, DWORD, LPSTATURL) override { return E_NOTIMPL; }
  STDMETHODIMP BindToObject(LPCOLESTR, REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumUrls(IEnumSTATURL**) override { return E_NOTIMPL; }
  STDMETHODIMP AddUrlAndNotify(LPCOLESTR, LPCOLESTR, DWORD, BOOL, IOleCommandTarget*,
                               IUnknown*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP ClearHistory() override { return E_NOTIMPL; }
};

class UrlHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ASSERT_EQ(::CoRegisterClassObject(CLSID_CUrlHistory, static_cast<IClassFactory*>(&fake_),
                                      CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
  }
  void TearDown() override {
    history_.reset();
    if (cookie_) ::CoRevokeClassObject(cookie_);
    ::CoUninitialize();
  }

  RecordingHistory fake_;
  DWORD cookie_ = 0;
  std::unique_ptr<UrlHistory> history_ = nullptr;
};

TEST_F(UrlHistoryTest, PagesReachTheHistoryObjectAsUtf16) {
  history_ = OpenUrlHistory(Profile{});
  ASSERT_NE(history_, nullptr);
  EXPECT_TRUE(history_->AddUrl("http://caf\xC3\xA9.example/menu.html", "Caf\xC3\xA9 & menu"));
  EXPECT_TRUE(history_->AddUrl("http://caf\xC3\xA9.example/", ""));
  ASSERT_EQ(fake_.added.size(), 2u);
  EXPECT_EQ(fake_.added[0].url, L"http://caf\u00E9.example/menu.html");
  EXPECT_EQ(fake_.added[0].title, L"Caf\u00E9 & menu");
  EXPECT_EQ(fake_.added[0].flags, 0u);
  EXPECT_EQ(fake_.added[1].title, L"");

  fake_.addResult = E_FAIL;
  EXPECT_FALSE(history_->AddUrl("http://x.example/", "X"));
}

// A restored page's title in whatever character set the page declares
// reaches the history as the text the page shows.
TEST_F(UrlHistoryTest, TitlesInTheirPagesCharacterSetsReachTheHistoryAsTheyRead) {
  history_ = OpenUrlHistory(Profile{});
  ASSERT_NE(history_, nullptr);
  const std::string html = "HTTP/1.1 200 OK\r\nContent-Type: text/html";
  const struct {
    const char* what;
    std::string headers;
    std::string page;
    std::wstring title;
  } cases[] = {
      {"UTF-8 by header", html + "; charset=utf-8\r\n",
       "<title>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 \xC3\x9Cn\xC3\xAF" "code \xE2\x98\x83</title>",
       L"Gr\u00FC\u00DFe aus K\u00F6ln \u2013 \u00DCn\u00EFcode \u2603"},
      {"UTF-8 undeclared", html + "\r\n", "<title>K\xC3\xB6ln</title>", L"K\u00F6ln"},
      {"windows-1252 by header, a reference", html + "; charset=windows-1252\r\n",
       "<title>Caf\xE9 &amp; menu</title>", L"Caf\u00E9 & menu"},
      {"windows-1251 by meta", html + "\r\n",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><title>\xC1\xE8\xEB</title>",
       L"\u0411\u0438\u043B"},
      {"Shift_JIS by meta", html + "\r\n", "<meta charset=Shift_JIS><title>\x93\xFA\x96\x7B</title>",
       L"\u65E5\u672C"},
  };
  for (const auto& c : cases) {
    fake_.added.clear();
    transfer::AddHistoryEntry(history_.get(), "http://t.example/", c.page, c.headers);
    ASSERT_EQ(fake_.added.size(), 1u) << c.what;
    EXPECT_EQ(fake_.added[0].title, c.title) << c.what;
  }
}

// The import adds pages from its worker thread, where the port makes its own
// apartment and object for each call. Wine finds a class object registered
// in another apartment no more than Windows does, so that call reaches Wine's
// own object, which fails, and the port says so.
TEST_F(UrlHistoryTest, AnotherThreadGetsItsOwnObjectAndAFailureIsReported) {
  history_ = OpenUrlHistory(Profile{});
  ASSERT_NE(history_, nullptr);
  bool added = true;
  std::thread worker([&] { added = history_->AddUrl("http://w.example/", "W"); });
  worker.join();
  EXPECT_TRUE(fake_.added.empty());
  EXPECT_FALSE(added);
}

}  // namespace
}  // namespace tavrolunde::platform
