#pragma once

namespace lumetra {

class DS_IOF_Item;

// Copies the stored fields of `from` into `to`, an item of the same class, by writing `from`
// in its newest version and reading the bytes into `to` (which then runs AfterLoad). Fields
// that are not stored keep `to`'s values. Throws std::logic_error when the classes differ or
// the field list does not read back exactly the bytes it wrote: a field list that reads
// fewer or more bytes than it writes would otherwise leave the copy quietly wrong.
void CopyStoredFields(DS_IOF_Item& from, DS_IOF_Item& to);

}  // namespace lumetra
