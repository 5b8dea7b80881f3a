/*
 * Holds a declared file type's text fields plus an imported flag and a registered flag. Each
 * setter calls unregister() first and only then stores its value. toString() is where registration
 * happens, and registrations() lists what the platform holds. UTI can be read but has no public
 * setter.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace platform {

// A declared file type. Converting it to text registers it with the platform, once.
class FileType : public Object {
 public:
  ~FileType() override;
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  std::string Name() const { return name_; }
  void setName(std::string v) {
    // unregister() runs before the new value is stored, and every setter below keeps the same
    // order.
    unregister();
    name_ = std::move(v);
  }
  std::string Extensions() const { return extensions_; }
  void setExtensions(std::string v) {
    unregister();
    extensions_ = std::move(v);
  }
  std::string MacType() const { return macType_; }
  void setMacType(std::string v) {
    unregister();
    macType_ = std::move(v);
  }
  std::string MacCreator() const { return macCreator_; }
  void setMacCreator(std::string v) {
    unregister();
    macCreator_ = std::move(v);
  }
  std::string MIMEType() const { return mimeType_; }
  void setMIMEType(std::string v) {
    unregister();
    mimeType_ = std::move(v);
  }
  bool Imported() const { return imported_; }
  void setImported(bool v) {
    unregister();
    imported_ = v;
  }
  std::string ConformsTo() const { return conformsTo_; }
  void setConformsTo(std::string v) {
    unregister();
    conformsTo_ = std::move(v);
  }
  std::string UTI() const { return uti_; }

  // Registers on first use; returns Name.
  std::string toString();
  bool registered() const { return registered_; }

  // What the platform holds registered: name, creator, type, extensions, identifier.
  struct Registration {
    std::string name, creator, type, extensions, identifier;
  };
  // Static, so the list covers what the platform holds rather than this one object.
  static std::vector<Registration> registrations();

 private:
  void unregister();
  std::string name_, extensions_, macType_, macCreator_, mimeType_, conformsTo_, uti_;
  // Both flags start false, so a new FileType is neither imported nor registered.
  bool imported_ = false;
  bool registered_ = false;
};

}  // namespace platform
