# Reads the built information document back and checks that the guide's
# essentials came through: the file names a user must find, the questions
# the program asks, and the picture of the calibration sheet.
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
    "PREVIEW"
    "Stampa selezionati"
    "Caricate 12 moduli CH8-BIS nella stampante"
    "Il foglio di prova"
    "Anteprima del foglio di prova"
    "Esporta CSV..."
    "Aggiungere 37 bollettini al registro?"
    "salvatox1.storico"
    "1,32 mm"
    "0,53 mm")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The information document lacks \"${expected}\"")
  endif()
endforeach()

# Every picture the guide names is in the document, none left out for a
# file that could not be read.
if(PDFIMAGES AND SOURCE)
  file(READ ${SOURCE} markdown)
  string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${markdown}")
  list(LENGTH pictures wanted)
  execute_process(COMMAND ${PDFIMAGES} -list ${PDF}
                  OUTPUT_VARIABLE images RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pdfimages could not read ${PDF}")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+ +[0-9]+ +image " found "${images}")
  list(LENGTH found drawn)
  if(drawn LESS wanted)
    message(FATAL_ERROR "The guide names ${wanted} pictures, its document shows ${drawn}:\n${images}")
  endif()
endif()
