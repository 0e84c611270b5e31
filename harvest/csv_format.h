// The output CSV: a header row naming the columns, sixteen quoted fields a row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "harvest/csv_encoding.h"

namespace quelmo {

// The columns of every row, the header's included.
inline constexpr size_t kCsvColumns = 16;

// One shop in CSV column order; code page 932 text (UTF-8 for a UTF-8 file), character
// references still encoded.
struct ShopRecord {
  std::string Name;
  std::string NameKana;
  std::string PostalCode;
  std::string Address;
  std::string Access;
  std::string ReservationPhone;
  std::string InquiryPhone;
  std::string BusinessHours;
  std::string Category;
  std::string Features;
  std::string CreditCard = "\x81\x5C";  // "―"
  std::string Parking = "\x81\x5C";     // "―"
  std::string ReviewCount;
  std::string Latitude;
  std::string Longitude;
  std::string DetailUrl;
};

// The first line of the file without its line end: the header row, 224 bytes of code page 932,
// or the same names in UTF-8 after the byte-order mark.
const std::string& CsvHeaderLine(CsvEncoding encoding);

// A record with every field at its default ("―" for the card and parking columns), in the
// file's encoding.
ShopRecord EmptyShopRecord(CsvEncoding encoding);

// The character references the site uses, decoded in their fixed order, each into its character
// in encoding.
std::string DecodeEntities(std::string_view text, CsvEncoding encoding);

// A value as the file holds it between its quotes, before quotes inside are doubled: its
// character references decoded (DecodeEntities), and an apostrophe put in front when it begins
// with "=", "+", "-", "@", TAB or CR, so that a spreadsheet shows it as text, never runs it.
std::string CsvFieldValue(std::string_view value, CsvEncoding encoding);

// One row without its line end. Each value is decoded (CsvFieldValue), a double quote inside
// it doubled, and the value put between double quotes; fields are joined by commas.
std::string FormatCsvRecord(const ShopRecord& record, CsvEncoding encoding);

}  // namespace quelmo
