#pragma once

namespace lumetra {

class DS_IOF_Item;

// Copies the stored fields of `from` into `to` (an item of the same class) by writing `from`
// in its newest version and reading the bytes into `to`. Fields that are not stored keep
// `to`'s values.
void CopyStoredFields(DS_IOF_Item& from, DS_IOF_Item& to);

}  // namespace lumetra
