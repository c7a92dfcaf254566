// The URL history through COM: IUrlHistoryStg2 of CLSID_CUrlHistory, an
// in-process server. The object made when the history is opened proves that
// it exists (start-up ends without it) and serves the thread that opened it;
// a call from another thread (the job's worker) makes its own object in its
// own apartment for that call, since an apartment object must not be used
// across threads. A failing AddUrl changes nothing for the caller.
#include "platform/url_history.h"

#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <urlhist.h>

#include <thread>

namespace tavrolunde::platform {

namespace {

// COM for the calling thread while this lives.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};
using HistoryObject = std::unique_ptr<IUrlHistoryStg2, Release>;

HistoryObject CreateHistoryObject() {
  IUrlHistoryStg2* history = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_CUrlHistory, nullptr, CLSCTX_INPROC_SERVER, IID_IUrlHistoryStg2,
                                reinterpret_cast<void**>(&history)))) {
    return nullptr;
  }
  return HistoryObject(history);
}

// The program's UTF-8 as UTF-16, whatever the system's code page.
std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

bool Add(IUrlHistoryStg2& history, std::string_view url, std::string_view title) {
  const std::wstring wideUrl = Wide(url), wideTitle = Wide(title);
  return SUCCEEDED(history.AddUrl(wideUrl.c_str(), wideTitle.c_str(), 0));
}

class ComUrlHistory : public UrlHistory {
 public:
  ComUrlHistory(std::unique_ptr<ComApartment> apartment, HistoryObject history)
      : apartment_(std::move(apartment)), history_(std::move(history)) {}

  bool AddUrl(std::string_view url, std::string_view title) override {
    if (std::this_thread::get_id() == owner_) return Add(*history_, url, title);
    ComApartment apartment;
    const HistoryObject history = CreateHistoryObject();
    return history && Add(*history, url, title);
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::unique_ptr<ComApartment> apartment_;
  HistoryObject history_;
};

}  // namespace

std::unique_ptr<UrlHistory> OpenUrlHistory(const Profile&) {
  auto apartment = std::make_unique<ComApartment>();
  HistoryObject history = CreateHistoryObject();
  if (!history) return nullptr;
  return std::make_unique<ComUrlHistory>(std::move(apartment), std::move(history));
}

std::string UrlHistoryFailureText(const Profile&) { return "CoCreateInstance for CLSID_CUrlHistory"; }

}  // namespace tavrolunde::platform
