// The object through which the host registers the xtra: it writes the
// load-control option and the Lingo method table into the host's registry.
#pragma once

#include "host/interfaces.h"
#include "module/interface_object.h"

class RegistrationInterface final
    : public InterfaceObject<RegistrationInterface, HostRegistrationInterface> {
 public:
  // Sets up nothing beyond the shared head; always stores 0.
  RegistrationInterface(XtraInstance* owner, /*out*/ HostStatus* status);
  ~RegistrationInterface() = default;

  // Adds the two registry entries; the first nonzero status ends it and is
  // returned. What was stored before a failure stays stored.
  HostStatus SBX_CALL Register(HostRegistry* registry, HostDictionary* xtraDictionary) override;
};
