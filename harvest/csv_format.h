// The output CSV: fixed Shift-JIS header, sixteen quoted fields a row.
#pragma once

#include <string>

namespace quelmo {

// One shop in CSV column order; code page 932 text, character references still encoded.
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

// The header row without its line end: 224 bytes of code page 932.
const std::string& CsvHeaderLine();

// One row without its line end. Each value is decoded (DecodeEntities), a double quote inside
// it doubled, and the value put between double quotes; fields are joined by commas.
std::string FormatCsvRecord(const ShopRecord& record);

}  // namespace quelmo
