# cmake -DIN=<text file> -DOUT=<include file> [-DNAME=<identifier>] -P EmbedText.cmake
# Writes the text as the definition of NAME (default `demoScenario`), a C++ raw string.
if(NOT DEFINED NAME)
  set(NAME demoScenario)
endif()
file(READ "${IN}" text)
string(FIND "${text}" ")gridmere\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )gridmere\"")
endif()
file(WRITE "${OUT}" "namespace {\nconst char* const ${NAME} = R\"gridmere(${text})gridmere\";\n}\n")
