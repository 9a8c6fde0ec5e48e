# The user guide's pictures: each line of pictures.txt names a picture, the circuit file it is
# drawn from and circuit-tool render's options. They are drawn into <build>/guide and installed
# beside the guide's page in the data folder.

set(LCS_GUIDE_SOURCE ${CMAKE_SOURCE_DIR}/circuits/guide)
set(LCS_GUIDE_PICTURES_DIR ${CMAKE_BINARY_DIR}/guide)
file(MAKE_DIRECTORY ${LCS_GUIDE_PICTURES_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LCS_GUIDE_SOURCE}/pictures.txt)

file(STRINGS ${LCS_GUIDE_SOURCE}/pictures.txt lcs_guide_lines REGEX "^[^#]")
set(lcs_guide_pictures)
foreach(line ${lcs_guide_lines})
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words picture circuit)
  set(out ${LCS_GUIDE_PICTURES_DIR}/${picture})
  add_custom_command(
    OUTPUT ${out}
    COMMAND circuit-tool render ${words} --data ${CMAKE_SOURCE_DIR}/data
            ${LCS_GUIDE_SOURCE}/${circuit} ${out}
    DEPENDS circuit-tool ${LCS_GUIDE_SOURCE}/${circuit} ${LCS_GUIDE_SOURCE}/pictures.txt
    COMMENT "Drawing the guide's picture ${picture}"
    VERBATIM)
  list(APPEND lcs_guide_pictures ${out})
endforeach()
add_custom_target(lcs_guide ALL DEPENDS ${lcs_guide_pictures})
