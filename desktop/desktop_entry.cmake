# Writes the desktop entry ENTRY_FILE from ENTRY_TEMPLATE for the program at QUILLET_EXECUTABLE: at
# install time, once the installed path is known, or on its own with cmake -P.
#
# Exec names the program as one argument, escaped as the Desktop Entry rules say: quoted, with " ` $
# and \ escaped inside the quotes, % doubled (the field-code escape), and then every backslash
# doubled once more (the escape of every string value, undone before the quotes are read).
string(REPLACE "\\" "\\\\" program "${QUILLET_EXECUTABLE}")
string(REPLACE "\"" "\\\"" program "${program}")
string(REPLACE "`" "\\`" program "${program}")
string(REPLACE "$" "\\$" program "${program}")
string(REPLACE "%" "%%" program "\"${program}\"")
string(REPLACE "\\" "\\\\" QUILLET_EXEC_PROGRAM "${program}")
# GLib looks for the program by its name as written, before %% becomes %; env, which it finds, starts
# a program whose path holds a %.
string(FIND "${QUILLET_EXECUTABLE}" "%" percent)
if(NOT percent EQUAL -1)
  set(QUILLET_EXEC_PROGRAM "env ${QUILLET_EXEC_PROGRAM}")
endif()
configure_file("${ENTRY_TEMPLATE}" "${ENTRY_FILE}" @ONLY)
