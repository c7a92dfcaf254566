// An export that deflates on several threads writes the same archive as one
// that deflates on the job's own thread through the archive layer: every
// byte is the same but the entry times (the moment each entry was added). It
// stops and fails the same way too. The cache mixes sizes so that small
// entries finish deflating before a large one read ahead of them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/last_error.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using testing::ReadFileBytes;
using testing::TestProfile;

uint32_t Little(const std::string& bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Zeroes the times in an extended-timestamp block (id 0x5455) of an extra field.
void MaskExtendedTimestamps(std::string& zip, std::size_t at, std::size_t length) {
  for (std::size_t end = at + length; at + 4 <= end;) {
    const uint32_t id = Little(zip, at, 2), size = Little(zip, at + 2, 2);
    if (id == 0x5455 && size > 1) std::memset(&zip[at + 5], 0, size - 1);
    at += 4 + size;
  }
}

// The archive with every DOS time and extended timestamp zeroed, local headers
// and central directory alike.
std::string WithoutEntryTimes(std::string zip) {
  std::size_t at = 0;
  while (at + 30 <= zip.size() && Little(zip, at, 4) == 0x04034b50) {
    std::memset(&zip[at + 10], 0, 4);
    const uint32_t name = Little(zip, at + 26, 2), extra = Little(zip, at + 28, 2);
    MaskExtendedTimestamps(zip, at + 30 + name, extra);
    at += 30 + name + extra + Little(zip, at + 18, 4);
  }
  while (at + 46 <= zip.size() && Little(zip, at, 4) == 0x02014b50) {
    std::memset(&zip[at + 12], 0, 4);
    const uint32_t name = Little(zip, at + 28, 2), extra = Little(zip, at + 30, 2);
    MaskExtendedTimestamps(zip, at + 46 + name, extra);
    at += 46 + name + extra + Little(zip, at + 32, 2);
  }
  EXPECT_GE(at + 22, zip.size()) << "entries not walked to the end";
  return zip;
}

void FillCache(TestProfile& profile) {
  std::mt19937 random(99);
  auto text = [&](std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += "word" + std::to_string(random() % 500) + " ";
    return bytes;
  };
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  profile.AddEntry("http://h/large.html", text(3 << 20));
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    profile.AddEntry("http://h/p" + n + ".html", text(100 + random() % 40000));
    if (i % 5 == 0) profile.AddEntry("http://h/i" + n + ".jpg", noise(1 + random() % 70000));
  }
  profile.AddEntry("http://h/packed.gz", noise(5000));  // stored, not deflated
  profile.AddEntry("http://h/one-byte", "x");
}

class ExportThreads : public ::testing::Test {
 protected:
  ExportThreads() {
    FillCache(profile);
    std::filesystem::create_directories(profile.Folder() + "/out");
  }

  // The archive an export with this many threads writes; a stop is asked for
  // when the URL of entry `stopAt` shows (0: never).
  std::string Export(int threads, int stopAt = 0) {
    const std::string target = profile.Folder() + "/out/" + std::to_string(threads) + ".zip";
    std::filesystem::remove(target);
    profile.session().exportThreads = threads;
    int shown = 0;
    profile.window().OnStatus([&](const std::string& text) {
      if (text.rfind("http://", 0) == 0 && ++shown == stopAt) profile.session().job.RequestStop();
    });
    testing::RunJob(profile, JobKind::Export, target);
    return ReadFileBytes(target);
  }

  TestProfile profile;
  testing::FaultsCleared faultsCleared;
};

TEST_F(ExportThreads, SameArchiveButTheEntryTimes) {
  for (int stopAt : {0, 3, 20}) {
    const std::string single = WithoutEntryTimes(Export(1, stopAt));
    ASSERT_GT(single.size(), 22u);
    for (int threads : {2, 3, 8}) {
      EXPECT_EQ(WithoutEntryTimes(Export(threads, stopAt)), single)
          << threads << " threads, stop at " << stopAt;
    }
  }
  for (const auto& message : profile.window().Messages()) ADD_FAILURE() << message.text;
}

// A write of the archive that fails part way: the same messages, "Error" in
// the status bar and no archive, however many threads deflate.
TEST_F(ExportThreads, AFailedWriteEndsTheExportAsWithOneThread) {
  std::vector<std::vector<testing::ShownMessage>> messages;
  for (int threads : {1, 4}) {
    const std::size_t before = profile.window().Messages().size();
    // The new archive is made beside the target, named in the system's own form.
    platform::faults::Fail(platform::faults::FileOp::Write, profile.Folder() + "/out",
                           platform::ErrorDiskFull(), 6);
    EXPECT_EQ(Export(threads), "");
    platform::faults::Clear();
    EXPECT_EQ(profile.window().Status(), "Error");
    const auto all = profile.window().Messages();
    messages.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  ASSERT_EQ(messages[0].size(), 2u);
  EXPECT_EQ(messages[0][0].Message(), "Error writing to file");
  EXPECT_EQ(messages[1].size(), messages[0].size());
  for (std::size_t i = 0; i < messages[0].size() && i < messages[1].size(); ++i) {
    EXPECT_EQ(messages[1][i].Message(), messages[0][i].Message());
  }
  EXPECT_TRUE(profile.TempFiles().empty());
}

}  // namespace
}  // namespace tavrolunde::transfer
