/*
 * Writes a host value in the form that its flags pick, then a line end.
 */
#include "client/forms/value_forms.h"

#include "client/forms/json_value.h"
#include "client/forms/plain_json.h"
#include "client/forms/pretty_print.h"

namespace client {

void PrintValue(hostsim::Host& host, const HostValue& value, ValueForm form, std::ostream& out) {
  // plainJson wins over json when both are set.
  if (form.plainJson) {
    WritePlainJson(host, value, form.pretty, out);
  } else if (form.json) {
    WriteJson(host, value, form.pretty, out);
  } else {
    WriteValueText(host, value, form.pretty, out);
  }
  out << '\n';
}

}  // namespace client
