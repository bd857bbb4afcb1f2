// Whole-file loading: a mapping of a regular file where the system offers
// one, else one read into a buffer that is not cleared first.
#include "compiler/read/file_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

// Under AddressSanitizer the bytes are always read into the heap, where every
// read past the text and its padding is caught; a mapping is not watched.
#if defined(__SANITIZE_ADDRESS__)
#define CORVASK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVASK_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(CORVASK_ADDRESS_SANITIZER) && __has_include(<sys/mman.h>) && __has_include(<sys/stat.h>) && \
    __has_include(<unistd.h>)
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#define CORVASK_MAP_FILES 1
#else
#define CORVASK_MAP_FILES 0
#endif

namespace corvask {

#if CORVASK_MAP_FILES
namespace {

// The live mappings the bus-error handler answers for. A mapping takes a free
// slot or, when all are taken, is not made (the file is read instead).
// Lock-free atomics, so the handler may read them.
struct GuardSlot {
  std::atomic<const char*> begin{nullptr};
  std::atomic<const char*> end{nullptr};
  std::atomic<const char*> text{nullptr};
  std::atomic<size_t> textSize{0};
};
constexpr int kGuardSlots = 8;
GuardSlot gGuardSlots[kGuardSlots];
struct sigaction gEarlierBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const char* address = static_cast<const char*>(info->si_addr);
  for (GuardSlot& slot : gGuardSlots) {
    const char* begin = slot.begin.load();
    if (begin == nullptr || address < begin || address >= slot.end.load()) continue;
    // The fault comes from reading the text, never from inside the standard
    // streams, so what they hold can be flushed before the message.
    std::fflush(stdout);
    const char* text = slot.text.load();
    size_t left = slot.textSize.load();
    while (left > 0) {
      ssize_t written = write(STDOUT_FILENO, text, left);
      if (written <= 0) break;
      text += written;
      left -= static_cast<size_t>(written);
    }
    _exit(1);
  }
  // Not a mapping of ours: the earlier action takes the repeated fault.
  if ((gEarlierBusAction.sa_flags & SA_SIGINFO) != 0 && gEarlierBusAction.sa_sigaction != nullptr) {
    gEarlierBusAction.sa_sigaction(signal, info, context);
    return;
  }
  sigaction(SIGBUS, &gEarlierBusAction, nullptr);
}

// Claims a slot for [begin, end) printing text; -1 when none is free or the
// handler cannot be installed.
int ClaimGuardSlot(const char* begin, const char* end, const char* text, size_t textSize) {
  static std::once_flag installed;
  static bool ready = false;
  std::call_once(installed, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ready = sigaction(SIGBUS, &action, &gEarlierBusAction) == 0;
  });
  if (!ready) return -1;
  for (int i = 0; i < kGuardSlots; ++i) {
    GuardSlot& slot = gGuardSlots[i];
    const char* none = nullptr;
    if (!slot.begin.compare_exchange_strong(none, begin)) continue;
    slot.end.store(end);
    slot.text.store(text);
    slot.textSize.store(textSize);
    return i;
  }
  return -1;
}

void ReleaseGuardSlot(int index) {
  assert(index >= 0 && index < kGuardSlots);
  gGuardSlots[index].begin.store(nullptr);
}

}  // namespace
#endif

FileText::FileText(FileText&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mappedLength_(std::exchange(other.mappedLength_, 0)),
      writable_(std::exchange(other.writable_, false)),
      guardSlot_(std::exchange(other.guardSlot_, -1)),
      lostText_(std::move(other.lostText_)) {}

FileText& FileText::operator=(FileText&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mappedLength_ = std::exchange(other.mappedLength_, 0);
    writable_ = std::exchange(other.writable_, false);
    guardSlot_ = std::exchange(other.guardSlot_, -1);
    lostText_ = std::move(other.lostText_);
  }
  return *this;
}

FileText::~FileText() { Release(); }

void FileText::Release() {
#if CORVASK_MAP_FILES
  if (mappedLength_ != 0) {
    munmap(bytes_, mappedLength_);
    bytes_ = nullptr;
  }
  if (guardSlot_ >= 0) ReleaseGuardSlot(guardSlot_);
#endif
  guardSlot_ = -1;
  lostText_.reset();
  delete[] bytes_;
  bytes_ = nullptr;
  size_ = 0;
  mappedLength_ = 0;
  writable_ = false;
}

bool FileText::Load(FILE* file, const std::string& path, const std::string& lostText) {
  Release();
  if (Map(file, lostText)) return true;
  return ReadAll(file, path);
}

char* FileText::WritableBytes() {
#if CORVASK_MAP_FILES
  if (mappedLength_ != 0 && !writable_) {
    if (mprotect(bytes_, mappedLength_, PROT_READ | PROT_WRITE) != 0) return nullptr;
  }
#endif
  writable_ = true;
  return bytes_;
}

void FileText::Shrink(size_t size) {
  assert(size <= size_ && writable_);
  size_ = size;
  std::memset(bytes_ + size_, 0, kFileTextPadding);
}

bool FileText::Map(FILE* file, const std::string& lostText) {
#if CORVASK_MAP_FILES
  int descriptor = fileno(file);
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return false;
  size_t size = static_cast<size_t>(info.st_size);
  if (size > (size_t{1} << 40)) return false;
  size_t pageSize = static_cast<size_t>(page);
  size_t length = (size + kFileTextPadding + pageSize - 1) / pageSize * pageSize;
  // Zero pages reserve the whole range, then the file is mapped over its
  // start: the rest of the file's last page reads as zeros, and so do the
  // reserved pages after it, which gives the padding for any size.
  void* region = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return false;
  std::unique_ptr<char[]> text(new char[lostText.size()]);
  std::memcpy(text.get(), lostText.data(), lostText.size());
  const char* begin = static_cast<const char*>(region);
  int slot = ClaimGuardSlot(begin, begin + length, text.get(), lostText.size());
  if (slot < 0) {
    munmap(region, length);
    return false;
  }
  int flags = MAP_PRIVATE | MAP_FIXED;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;  // read-only, so the pages are shared, not copied
#endif
  if (mmap(region, size, PROT_READ, flags, descriptor, 0) == MAP_FAILED) {
    ReleaseGuardSlot(slot);
    munmap(region, length);
    return false;
  }
  bytes_ = static_cast<char*>(region);
  size_ = size;
  mappedLength_ = length;
  guardSlot_ = slot;
  lostText_ = std::move(text);
  return true;
#else
  (void)file;
  (void)lostText;
  return false;
#endif
}

bool FileText::ReadAll(FILE* file, const std::string& path) {
  // Read what a regular file's size promises in one go, straight into a
  // buffer that is not cleared first, then anything beyond it. Other files
  // (a directory reports an absurd size) are read in chunks.
  std::error_code error;
  uintmax_t promised = std::filesystem::file_size(path, error);
  size_t capacity = error || promised > (size_t{1} << 40) ? 0 : static_cast<size_t>(promised);
  std::unique_ptr<char[]> text(new char[capacity + kFileTextPadding]);
  size_t size = std::fread(text.get(), 1, capacity, file);
  char chunk[65536];
  for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    if (size + count > capacity) {
      size_t grown = std::max(2 * capacity, size + count);
      std::unique_ptr<char[]> larger(new char[grown + kFileTextPadding]);
      std::memcpy(larger.get(), text.get(), size);
      text = std::move(larger);
      capacity = grown;
    }
    std::memcpy(text.get() + size, chunk, count);
    size += count;
  }
  if (std::ferror(file) != 0) return false;
  std::memset(text.get() + size, 0, kFileTextPadding);
  bytes_ = text.release();
  size_ = size;
  writable_ = true;
  return true;
}

}  // namespace corvask
