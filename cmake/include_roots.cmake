# Each library's headers reach its users, and only its users: the library gets an include
# root of its own in the build tree, holding one symbolic link to its source folder, e.g.
# include_roots/zerlith_view/shell/view -> src/shell/view. The include form stays
# "shell/view/view_operations.h", and a target that includes a header of a library it does not
# link fails to compile.
function(zerlith_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  set(link ${root}/${folder})
  get_filename_component(link_parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(REMOVE ${link})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
