/*
 * Describes DesktopControl's class record for property lists, chained to Object's: only Name
 * reaches the control, through setName, while the other listed properties are just kept on the
 * object.
 */
#include "platform/DesktopControl.h"

namespace platform {

const ClassInfo& DesktopControl::Class() {
  static const ClassInfo info(
      "DesktopControl", &Object::Class(),
      {Kept("Index", PropertyType::Integer),
       Property<DesktopControl, const std::string&>(
           "Name", PropertyType::String,
           [](DesktopControl& c, const std::string& v) { c.setName(v); }),
       Kept("_mIndex", PropertyType::Integer), Kept("_mInitialParent", PropertyType::String),
       Kept("_mName", PropertyType::String), Kept("_mPanelIndex", PropertyType::Integer)});
  return info;
}

}  // namespace platform
