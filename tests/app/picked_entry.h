// An entry of a test directory as the picker hands it to the bottom bar, and the bar's line for
// it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/entry_line.h"
#include "platform/dos.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

// The DOS name the directory's listing gives a host name.
inline std::string Dos_Name(const fake::Temp_Dir& dir, const std::string& host_name) {
  std::string dos;
  EXPECT_EQ(platform::Dos_Path_Of(dir.Host(host_name), dos), platform::Dos_Ok) << host_name;
  return dos.substr(dos.rfind('\\') + 1);
}

// The line (UTF-8) for an entry, given as the picker gives it: from a reading of the directory.
inline std::string Line_For(const fake::Temp_Dir& dir, const std::string& dos_name) {
  platform::Dir_Listing listing;
  platform::Search_Rec rec;
  const std::string dos_dir = dir.Dos();
  for (int e = platform::Find_First(dos_dir + "*.*", 0x37, rec,
                                    platform::Search_Details::When_Asked, &listing);
       e == platform::Dos_Ok; e = platform::Find_Next(rec)) {
    if (rec.Name != dos_name) continue;
    const Settled_Entry entry{dos_dir, rec.Name, (rec.Attr & platform::Attr_Directory) != 0,
                              platform::Listed_Entry_Of(listing, rec.Entry), &listing};
    const CountedString line = Describe_Picked_Entry(entry);
    EXPECT_LE(line.size(), 78u) << "at most the bar's inside";
    return fake::Utf8(line);
  }
  ADD_FAILURE() << dos_name << " is not listed";
  return {};
}
