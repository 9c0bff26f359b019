// HostListInterface: lists and property lists. Positions count from 1.
// A property list keeps its entries in the order they were added and may
// hold a property more than once; GetProperty finds the first.
#pragma once

#include "host/list_interface.h"
#include "hostsim/objects/objects.h"
#include "hostsim/values/values.h"

namespace hostsim {

class ListService final : public HostObject<HostListInterface> {
 public:
  explicit ListService(HostState& state);

  HostStatus SBX_CALL NewList(HostValue* list) override;
  HostStatus SBX_CALL AppendToList(HostValue* list, const HostValue* entry) override;
  int32_t SBX_CALL CountEntries(const HostValue* list) override;
  HostStatus SBX_CALL GetEntry(const HostValue* list, int32_t position, HostValue* entry) override;
  HostStatus SBX_CALL NewPropertyList(HostValue* propList) override;
  HostStatus SBX_CALL AddProperty(HostValue* propList, const HostValue* property,
                                  const HostValue* entry) override;
  HostStatus SBX_CALL GetProperty(const HostValue* propList, const HostValue* property,
                                  HostValue* entry) override;
  HostStatus SBX_CALL GetPropertyName(const HostValue* propList, int32_t position,
                                      HostValue* property) override;

 private:
  // The data of a live list of one of the two types, else null; a record
  // that is no value is a misuse.
  ValueData* listData(const HostValue* value, bool lists, bool propLists, const char* op);
  HostStatus handOut(const HostValue& found, HostValue* out);
};

}  // namespace hostsim
