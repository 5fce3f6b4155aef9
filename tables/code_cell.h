#ifndef ZANVER_TABLES_CODE_CELL_H
#define ZANVER_TABLES_CODE_CELL_H

namespace zanver {

// One cell of a mapping table: the two bytes of the output code, lead byte
// first. The cell 0x2A 0x2A ("**") is the unmappable marker.
struct CodeCell {
  unsigned char first;
  unsigned char second;
};

}  // namespace zanver

#endif
