/*
 * Binds a file2 to a path, then replaces the file in one call or reads it through a stream, with
 * steps_ choosing which host calls are made on the way. A failure while binding stays in status_,
 * and Replace and OpenForReading return it before they use file2_. The stream is held from
 * GetStream until Close, which the destructor also calls, so Replace can return in the middle and
 * leave the stream to it.
 */
#include "bench/host_file.h"

#include "host/ids.h"

namespace bench {

HostFile::HostFile(hostsim::Host& host, const std::string& path, FileSteps steps)
    : host_(host), steps_(steps) {
  void* created = nullptr;
  host_.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &created);
  file2_ = static_cast<HostFile2*>(created);
  if (file2_ == nullptr) {
    status_ = kFile2Failed;
    return;
  }
  HostPathname* pathname = nullptr;
  file2_->NewPathname(&pathname);
  if (pathname == nullptr) {
    status_ = kPathnameFailed;
    return;
  }
  pathname->SetFromText(path.c_str(), -1, 0, 0);
  if (steps_ == FileSteps::kLikeModule) {
    char text[256];
    pathname->GetText(text, sizeof text, 0);
    pathname->PathnameStep();
    if (pathname->Check(0) != kStatusOk) status_ = kPathnameFailed;
    pathname->TextStep(text);
  }
  if (file2_->SetPath(pathname) != kStatusOk) status_ = kPathnameFailed;
  pathname->Release();
}

HostFile::~HostFile() {
  Close();
  if (file2_ != nullptr) file2_->Release();
}

int HostFile::Replace(const void* bytes, uint32_t size) {
  if (status_ != 0) return status_;
  HostStatus noted = file2_->Prepare();
  if (steps_ == FileSteps::kLeast) {
    file2_->DeleteFile();  // without asking first: no file to delete is no failure here
  } else if (file2_->Exists() != 0 && noted == kStatusOk) {
    noted = file2_->DeleteFile();
  }
  // noted holds Prepare's status, or DeleteFile's where the kLikeModule branch called it; a
  // failure there keeps CreateFile from being called.
  if (noted != kStatusOk || file2_->CreateFile() != kStatusOk) return kReplaceFailed;
  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return kStreamFailed;
  if (stream_->Open(2, 1) != kStatusOk) return kOpenFailed;
  if (stream_->Write(bytes, size, nullptr) != kStatusOk) return kWriteFailed;
  if (steps_ == FileSteps::kLikeModule && stream_->FinishWriting() != kStatusOk) {
    return kWriteFailed;
  }
  // Close reports its own failure, so 0 means that the stream was closed as well.
  return Close();
}

int HostFile::OpenForReading() {
  if (status_ != 0) return status_;
  if (steps_ == FileSteps::kLikeModule && file2_->Exists() == 0) return kOpenFailed;
  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return kStreamFailed;
  return stream_->Open(0, 1) == kStatusOk ? 0 : kOpenFailed;
}

int HostFile::Read(void* out, uint32_t size) {
  if (stream_ == nullptr) return kReadFailed;
  return stream_->Read(out, size, nullptr) == kStatusOk ? 0 : kReadFailed;
}

int HostFile::Close() {
  if (stream_ == nullptr) return 0;
  const bool closed = stream_->Close() == kStatusOk;
  stream_->Release();
  // Cleared so that a second Close, as from the destructor, returns 0 without touching the
  // released stream.
  stream_ = nullptr;
  return closed ? 0 : kCloseFailed;
}

}  // namespace bench
