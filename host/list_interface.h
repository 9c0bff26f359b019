// [host imp] HostListInterface: lists and property lists. Positions count
// from 1. Every value handed out carries a reference for the caller.
#pragma once

#include "host/unknown.h"
#include "host/value.h"

class HostListInterface : public HostUnknown {
 public:
  virtual HostStatus SBX_CALL NewList(/*out*/ HostValue* list) = 0;
  // The list takes a reference of its own to the entry.
  virtual HostStatus SBX_CALL AppendToList(HostValue* list, const HostValue* entry) = 0;
  // Returns the number of entries, not a status.
  virtual int32_t SBX_CALL CountEntries(const HostValue* list) = 0;
  virtual HostStatus SBX_CALL GetEntry(const HostValue* list, int32_t position,
                                       /*out*/ HostValue* entry) = 0;
  virtual HostStatus SBX_CALL NewPropertyList(/*out*/ HostValue* propList) = 0;
  virtual HostStatus SBX_CALL AddProperty(HostValue* propList, const HostValue* property,
                                          const HostValue* entry) = 0;
  // A nonzero status when the property is absent.
  virtual HostStatus SBX_CALL GetProperty(const HostValue* propList, const HostValue* property,
                                          /*out*/ HostValue* entry) = 0;
  virtual HostStatus SBX_CALL GetPropertyName(const HostValue* propList, int32_t position,
                                              /*out*/ HostValue* property) = 0;

 protected:
  ~HostListInterface() = default;
};
