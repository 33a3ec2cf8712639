# Runs the veloma-nfce tool on texts and pictures and checks its exit status and its JSON line.
#   cmake -DTOOL=<veloma-nfce> -DFIXTURES=<tests/fixtures> -DNO_CODE_IMAGE=<a picture without a code> -P run_veloma_nfce.cmake
set(key 43240512345678000195650010000123459123456780)
set(cases
  "receipt text|https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=${key}%7C2%7C1%7C15%7C12%2C50%7Cd%7C1%7Ch|0|{\"totalValue\":12.5,\"accessKey\":\"${key}\",\"cnpj\":\"12.345.678/0001-95\"}"
  "named parameters without total|https://nfce.fazenda.sp.gov.br/qrcode?chNFe=${key}&vNF=abc|0|{\"totalValue\":null,\"accessKey\":\"${key}\",\"cnpj\":\"12.345.678/0001-95\"}"
  "foreign text|https://example.com/?id=1|1|{\"totalValue\":null,\"accessKey\":null,\"cnpj\":null}"
  "picture of a receipt code|${FIXTURES}/nfce_receipt_qr.png|0|{\"totalValue\":123.4,\"accessKey\":\"${key}\",\"cnpj\":\"12.345.678/0001-95\"}"
  "picture without a code|${NO_CODE_IMAGE}|1|{\"totalValue\":null,\"accessKey\":null,\"cnpj\":null}")

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 input)
  list(GET fields 2 expected_status)
  list(GET fields 3 expected_output)
  execute_process(COMMAND ${TOOL} ${input} RESULT_VARIABLE status OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status STREQUAL expected_status OR NOT output STREQUAL expected_output)
    message(SEND_ERROR "${name}: exit ${status}, printed ${output}; expected exit ${expected_status}, ${expected_output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

foreach(arguments "" "one;two")
  execute_process(COMMAND ${TOOL} ${arguments} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status STREQUAL "2")
    message(SEND_ERROR "arguments '${arguments}': exit ${status}; expected 2 (usage)")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
