# cmake -DIN=<text file> -DOUT=<include file> -P EmbedText.cmake
# Writes the text as the definition of `demoScenario`, a C++ raw string.
file(READ "${IN}" text)
string(FIND "${text}" ")gridmere\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )gridmere\"")
endif()
file(WRITE "${OUT}" "namespace {\nconst char* const demoScenario = R\"gridmere(${text})gridmere\";\n}\n")
