# CPack's step before packaging: the programs lose the sections that only
# describe how they were built (.comment, .note), as Debian's packages do.
# Each package's files lie in a folder of its own (game/usr/games/...,
# server/usr/bin/...).
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER files INCLUDE REGEX "/usr/(games|bin)/[^/]+$")
foreach(program IN LISTS files)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
