# Reads the built information document back and checks that the guide's
# essentials came through: the file names a user must find and the questions
# the program asks.
execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 ${PDF} -
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pdftotext could not read ${PDF}")
endif()
string(REGEX REPLACE "[ \n]+" " " text "${text}")
foreach(expected
    "CH8-BIS: leggimi prima"
    "salvatox1.dati"
    "Allinea.ini"
    "leggimiprima_CH8_BIS.pdf"
    "#MILLECENTOOTTANTA/50#"
    "Volete salvare i dati ?"
    "Volete terminare il programma ?"
    "Correzione verticale"
    "PREVIEW")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The information document lacks \"${expected}\"")
  endif()
endforeach()
