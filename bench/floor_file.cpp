/*
 * Takes one file through the host's file objects and turns a failed step into a code. The
 * constructor binds a file2 to the path and keeps its failure in status_, which Replace and
 * OpenForReading return before they touch file2_. Either of them leaves an open stream in stream_;
 * Write, Read and SetPosition use it without a null check, so one of the two must have returned 0
 * first.
 */
#include "bench/floor_file.h"

#include "bench/host_file.h"
#include "host/ids.h"
#include "host/stream.h"

namespace bench {

FloorFile::FloorFile(hostsim::Host& host, const HostValue& name) {
  char text[256];
  host.values()->ValueToText(&name, text, sizeof text);
  void* created = nullptr;
  host.callback()->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &created);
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
  pathname->SetFromText(text, -1, 0, 0);
  // The buffer that held the file name is reused for the path read back, and TextStep below is
  // given what is left there.
  pathname->GetText(text, sizeof text, 0);
  pathname->PathnameStep();
  if (pathname->Check(0) == kStatusFileNotFound) status_ = kPathnameFailed;
  pathname->TextStep(text);
  if (file2_->SetPath(pathname) != kStatusOk) status_ = kPathnameFailed;
  pathname->Release();
}

FloorFile::~FloorFile() {
  // Does nothing after Finish; after a load, or a save left early, the stream is given back here,
  // before its file2.
  CloseStream();
  if (file2_ != nullptr) file2_->Release();
}

int FloorFile::Replace() {
  if (status_ != 0) return status_;
  HostStatus noted = file2_->Prepare();
  // After a failed Prepare, Exists is still asked, but neither DeleteFile nor CreateFile is
  // called.
  if (file2_->Exists() != 0 && noted == kStatusOk) noted = file2_->DeleteFile();
  if (noted != kStatusOk || file2_->CreateFile() != kStatusOk) return kReplaceFailed;
  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return kStreamFailed;
  return stream_->Open(kStreamWrite, 1) == kStatusOk ? 0 : kOpenFailed;
}

int FloorFile::Write(const void* bytes, uint32_t size) {
  uint32_t written = 0;
  return stream_->Write(bytes, size, &written) == kStatusOk ? 0 : kWriteFailed;
}

int FloorFile::Finish() {
  if (stream_ == nullptr) return kStreamFailed;
  const bool finished = stream_->FinishWriting() == kStatusOk;
  // The stream is closed even when finishing failed, and then kWriteFailed is returned whatever
  // Close gave.
  const int closed = CloseStream();
  return finished ? closed : kWriteFailed;
}

int FloorFile::OpenForReading() {
  if (status_ != 0) return status_;
  if (file2_->Exists() == 0) return kOpenFailed;
  file2_->GetStream(0, &stream_);
  if (stream_ == nullptr) return kStreamFailed;
  return stream_->Open(kStreamRead, 1) == kStatusOk ? 0 : kOpenFailed;
}

int FloorFile::Read(void* out, uint32_t size) {
  return stream_->Read(out, size, nullptr) == kStatusOk ? 0 : kReadFailed;
}

int FloorFile::SetPosition(uint32_t position) {
  return stream_->SetPosition(position) == kStatusOk ? 0 : kReadFailed;
}

int FloorFile::CloseStream() {
  if (stream_ == nullptr) return 0;
  const bool closed = stream_->Close() == kStatusOk;
  stream_->Release();
  stream_ = nullptr;
  return closed ? 0 : kCloseFailed;
}

}  // namespace bench
