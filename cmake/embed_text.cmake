# cmake -DINPUT=<text file> -DOUTPUT=<file> -DNAME=<identifier> -P embed_text.cmake
# Writes the text of INPUT as a C++ raw string constant NAME into OUTPUT, for data kept in the
# tree as a readable file and compiled into the program.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT} "constexpr char ${NAME}[] = R\"text(${text})text\";\n")
