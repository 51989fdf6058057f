# Turns the page's files into C++ sources at build time, so the program
# serves them itself: -DIN=file -DOUT=source -DNAME=symbol.
file(READ ${IN} content)
set(delimiter "vembra_page_")
file(WRITE ${OUT} "// generated from ${IN}\nnamespace vembra::gui {\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"${delimiter}(${content})${delimiter}\";\n}\n")
