/*
 * Holds the program's one declared file type and the list of all types; Initialize builds the text
 * type, appends it to the list and registers it with the platform by converting it to text.
 */
#include "app/FileTypes.h"

#include "platform/Exceptions.h"

namespace app::FileTypes {

std::shared_ptr<platform::FileType> pText;
std::vector<std::shared_ptr<platform::FileType>> pAllFileTypes;

std::shared_ptr<platform::FileType> Text() {
  return pText;
}

void Initialize() {
  pText = std::make_shared<platform::FileType>();
  pText->setName("text");
  pText->setExtensions("");
  pText->setMacType("TEXT");
  pText->setMacCreator("R*ch");
  pText->setMIMEType("");
  pText->setImported(true);
  pText->setConformsTo("");
  // Inserting at lastIndex + 1 equals inserting at size(), an append: for an empty list lastIndex
  // is -1 and the insert lands at begin().
  const auto lastIndex = static_cast<std::ptrdiff_t>(pAllFileTypes.size()) - 1;
  pAllFileTypes.insert(pAllFileTypes.begin() + (lastIndex + 1), pText);
  auto type = Text();
  if (!type) throw platform::NilObjectException();
  type->toString();  // converting to text registers the type
}

}  // namespace app::FileTypes
