# tavo_program_link(<executable>)
#
# How the program (and the benchmarks that stand for it) is linked: its
# relative relocations packed (DT_RELR) where the linker and C library can,
# a few kilobytes the dynamic linker reads at start instead of some 200 KB
# of relocation entries, which also stay resident.

include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" TAVO_LINKER_PACKS_RELATIVE_RELOCS)

function(tavo_program_link target)
  if(TAVO_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()
