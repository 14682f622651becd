# orbshift_include_root(TARGET SCOPE PATH...)
#
# Gives TARGET an include folder of its own in the build tree that holds only
# the listed folders and files of the source tree, each as a symbolic link at
# its place in the tree ("game" -> include/TARGET/game). A target compiles
# with the roots of what it links and nothing else, so an include of a layer
# it does not link fails to compile.
function(orbshift_include_root target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    set(link ${root}/${path})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
