#pragma once
// The symmetry blocks of the J = 0 problem: the exchange of the two hydrogens
// swaps the Radau distances R1 and R2; a state is symmetric (A1) or
// antisymmetric (B2) under it.
namespace wexla::rovib {

enum class Block { a1, b2 };

inline const char* block_name(Block b) { return b == Block::a1 ? "A1" : "B2"; }

}  // namespace wexla::rovib
