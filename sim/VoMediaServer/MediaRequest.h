// The media server's reading of one HTTP request head (outside input from any local program).
#pragma once

#include <string>

struct MediaRequest {
  int status = 0;        // 0: to be served; else the HTTP status of the refusal
  bool head = false;     // HEAD: the answer without its body
  std::string target;    // the path as the request wrote it, without query or fragment
  std::string path;      // decoded, relative to the shared folder (no leading '/'); "" = the folder
};

// The request line of head: GET or HEAD (else 405) of a path that starts with '/', whose
// escapes are valid and decode to no NUL (else 400), and none of whose segments is ".."
// (else 403).
MediaRequest ParseMediaRequest(const std::string& head);
