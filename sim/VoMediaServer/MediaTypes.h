// The media type of a served file, from its name's extension and the system's table of types.
#pragma once

#include <string>
#include <unordered_map>

class MediaTypes {
 public:
  // The table at path, in the form of /etc/mime.types: a line holds a type and the extensions
  // it goes with ("video/mp4 mp4 mpg4 m4v"), '#' begins a comment.  An extension listed twice
  // keeps its first type.  False (and why) when the file cannot be read: every file is then
  // "application/octet-stream".
  bool Load(const std::string& path, std::string* why);
  // The type of a file by its name (a path's last name counts), its extension in any case:
  // "Clip.MP4" is "video/mp4"; a name without an extension, or one the table does not know,
  // is "application/octet-stream".  A dot that begins the name begins no extension.
  const std::string& Of(const std::string& name) const;

 private:
  std::unordered_map<std::string, std::string> byExtension_;
};
