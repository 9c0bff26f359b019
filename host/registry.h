// [host imp] The host's registry and the dictionaries that it hands out.
#pragma once

#include "host/unknown.h"

class HostDictionary : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL Put(int32_t entryType, const void* data, int32_t size,
                                  const char* key) = 0;

 protected:
  ~HostDictionary() = default;
};

class HostRegistry : public HostUnknown {
 public:
  // Adds an entry for (classId, iid) to the xtra's dictionary and hands back
  // the entry's dictionary. The caller does not release it.
  virtual HostStatus SBX_CALL AddRegistryEntry(HostDictionary* xtraDictionary, const Guid* classId,
                                               const Guid* iid,
                                               /*out*/ HostDictionary** entry) = 0;

 protected:
  ~HostRegistry() = default;
};
