// The registry store's text (registry.cpp): one line an entry, fields split by tabs and
// escaped with %XX ("K" a key, "V" a value with its type and hexadecimal data, "S" a service
// with its state and start type).  The store is read from a file the user may write: any text
// reads, a damaged line costing itself alone.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace vo::regstore {

struct Value {
  std::string key, name;
  DWORD type;
  std::string data;
};
struct Service {
  std::string name;
  DWORD state, start;
};
struct Store {
  std::vector<std::string> keys;
  std::vector<Value> values;
  std::vector<Service> services;
  bool read = false;  // text is what the file held when the store was loaded
  bool unreadable = false;  // what is there stays unread (see VOSTORE_FAILED): never saved over
  std::string unreadWhy;  // why, in words: the state folder's refusal or the read's failure
  std::string text;
  std::vector<std::string> unkept;  // damaged lines that could not be kept aside: written back
};

// A line of the store that could not be read, and what it held in words.
struct Damaged {
  int line;
  std::string text, entry;
};

// The store's text into s; a damaged line costs itself alone and is listed.
std::vector<Damaged> ReadStoreText(const std::string& text, Store& s);
// The text of the store as it is written: its keys, values and services, then the lines it
// could not keep aside (unkept).
std::string StoreText(const Store& s);

}  // namespace vo::regstore
