# The user guide: a page in every shipped language and its pictures, built into <build>/guide and
# installed as the data folder's guide/ (English as guide/index.html, every other language as
# guide/NAME/index.html with the pictures that show its texts).
#
# The pages come from doc/guide/template.html and the guide text of each language,
# doc/guide/NAME.txt, through make-guide (tools/guide). Each line of pictures.txt names a picture,
# the circuit file it is drawn from and circuit-tool render's options.

set(LCS_GUIDE_SOURCE ${CMAKE_SOURCE_DIR}/circuits/guide)
set(LCS_GUIDE_TEXTS ${CMAKE_SOURCE_DIR}/doc/guide)
set(LCS_GUIDE_DIR ${CMAKE_BINARY_DIR}/guide)
# The name the tests and the install rules have always used.
set(LCS_GUIDE_PICTURES_DIR ${LCS_GUIDE_DIR})
file(MAKE_DIRECTORY ${LCS_GUIDE_DIR})
set(lcs_language_set ${CMAKE_SOURCE_DIR}/data/system/language_set.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LCS_GUIDE_SOURCE}/pictures.txt
             ${lcs_language_set})

file(STRINGS ${lcs_language_set} lcs_guide_languages ENCODING UTF-8)
list(FILTER lcs_guide_languages EXCLUDE REGEX "^[ \t]*$")

# Where a language's own files go: the guide's folder for English, a folder of its own otherwise.
function(lcs_guide_language_dir language out)
  if(language STREQUAL "English")
    set(${out} ${LCS_GUIDE_DIR} PARENT_SCOPE)
  else()
    set(${out} ${LCS_GUIDE_DIR}/${language} PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS ${LCS_GUIDE_SOURCE}/pictures.txt lcs_guide_lines REGEX "^[^#]")
set(lcs_guide_outputs)
foreach(line ${lcs_guide_lines})
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words picture circuit)
  list(FIND words --in-every-language every)
  if(every EQUAL -1)
    set(drawn_in -)  # once, shared by every language
  else()
    list(REMOVE_ITEM words --in-every-language)
    set(drawn_in ${lcs_guide_languages})
  endif()
  foreach(language ${drawn_in})
    if(language STREQUAL "-")
      set(out ${LCS_GUIDE_DIR}/${picture})
      set(language_option)
    else()
      lcs_guide_language_dir(${language} dir)
      set(out ${dir}/${picture})
      set(language_option --language ${language})
    endif()
    add_custom_command(
      OUTPUT ${out}
      COMMAND circuit-tool render ${words} ${language_option} --data ${CMAKE_SOURCE_DIR}/data
              ${LCS_GUIDE_SOURCE}/${circuit} ${out}
      DEPENDS circuit-tool ${LCS_GUIDE_SOURCE}/${circuit} ${LCS_GUIDE_SOURCE}/pictures.txt
      COMMENT "Drawing the guide's picture ${picture}"
      VERBATIM)
    list(APPEND lcs_guide_outputs ${out})
  endforeach()
endforeach()

# The students' worked example: the Karnaugh map of a table, drawn by kmap, and the circuit that
# synth draws from it, as the program shows it in run mode.
set(lcs_students_table ${LCS_GUIDE_SOURCE}/five-or-more.table)
add_custom_command(
  OUTPUT ${LCS_GUIDE_DIR}/students-kmap.png
  COMMAND circuit-tool kmap ${lcs_students_table} -o ${LCS_GUIDE_DIR}/students-kmap.png
  DEPENDS circuit-tool ${lcs_students_table}
  COMMENT "Drawing the guide's picture students-kmap.png"
  VERBATIM)
add_custom_command(
  OUTPUT ${LCS_GUIDE_DIR}/students-circuit.txt
  COMMAND circuit-tool synth ${lcs_students_table} -o ${LCS_GUIDE_DIR}/students-circuit.txt
  DEPENDS circuit-tool ${lcs_students_table}
  COMMENT "Drawing the guide's circuit students-circuit.txt"
  VERBATIM)
add_custom_command(
  OUTPUT ${LCS_GUIDE_DIR}/students-circuit.png
  COMMAND circuit-tool render --crop 24 --inputs 0110 --data ${CMAKE_SOURCE_DIR}/data
          ${LCS_GUIDE_DIR}/students-circuit.txt ${LCS_GUIDE_DIR}/students-circuit.png
  DEPENDS circuit-tool ${LCS_GUIDE_DIR}/students-circuit.txt
  COMMENT "Drawing the guide's picture students-circuit.png"
  VERBATIM)
list(APPEND lcs_guide_outputs ${LCS_GUIDE_DIR}/students-kmap.png
     ${LCS_GUIDE_DIR}/students-circuit.png)

# The pages, all from one run of make-guide.
set(lcs_guide_pages)
file(GLOB lcs_guide_page_sources CONFIGURE_DEPENDS ${LCS_GUIDE_TEXTS}/*.txt)
list(APPEND lcs_guide_page_sources ${LCS_GUIDE_TEXTS}/template.html)
foreach(language ${lcs_guide_languages})
  lcs_guide_language_dir(${language} dir)
  list(APPEND lcs_guide_pages ${dir}/index.html)
  list(APPEND lcs_guide_page_sources ${CMAKE_SOURCE_DIR}/data/language/${language}.txt)
endforeach()
add_custom_command(
  OUTPUT ${lcs_guide_pages}
  COMMAND make-guide ${LCS_GUIDE_TEXTS}/template.html ${LCS_GUIDE_TEXTS} ${CMAKE_SOURCE_DIR}/data
          ${LCS_GUIDE_DIR}
  DEPENDS make-guide ${lcs_guide_page_sources} ${lcs_language_set}
  COMMENT "Writing the guide's pages"
  VERBATIM)
add_custom_target(lcs_guide ALL DEPENDS ${lcs_guide_outputs} ${lcs_guide_pages})
