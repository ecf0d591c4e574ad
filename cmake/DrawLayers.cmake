# Draws the layer table of cmake/Layers.cmake as an SVG picture, the highest
# layer on top, each library in a box of its layer, with the uses allowed
# within a layer below; and, with MARKDOWN, writes the same table as the
# README shows it.
#
#   cmake -DOUTPUT=docs/layers.svg [-DMARKDOWN=layers.md] -P cmake/DrawLayers.cmake
if(NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=<file.svg> [-DMARKDOWN=<file.md>] -P DrawLayers.cmake")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")

if(MARKDOWN)
  set(table "| layer | libraries |\n| --- | --- |\n")
  list(REVERSE VELMOR_LAYERS)
  foreach(layer IN LISTS VELMOR_LAYERS)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 0 name)
    list(GET parts 1 members)
    string(REPLACE " " "`, `" members "${members}")
    string(APPEND table "| ${name} | `${members}` |\n")
  endforeach()
  list(REVERSE VELMOR_LAYERS)
  string(APPEND table "\nWithin a layer a library uses only its own folder's libraries and these:\n")
  foreach(use IN LISTS VELMOR_LAYER_USES)
    string(REPLACE "->" "→" use "${use}")
    string(APPEND table "- `${use}`\n")
  endforeach()
  string(REPLACE "\\n" "\n" table "${table}")
  file(WRITE "${MARKDOWN}" "${table}")
endif()

set(width 960)
set(label_width 110)
set(box_height 22)
set(gap 6)
set(padding 8)

# Lay out every layer first (top = highest), to know the picture's height.
list(LENGTH VELMOR_LAYERS count)
set(body "")
set(y 10)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last} 0 -1)
  list(GET VELMOR_LAYERS ${index} layer)
  string(REPLACE "|" ";" parts "${layer}")
  list(GET parts 0 name)
  list(GET parts 1 members)
  string(REPLACE " " ";" members "${members}")
  set(boxes "")
  set(x ${label_width})
  set(line_y ${padding})
  foreach(member IN LISTS members)
    string(LENGTH "${member}" length)
    math(EXPR box_width "${length} * 15 / 2 + 12")
    math(EXPR right "${x} + ${box_width} + ${padding}")
    if(right GREATER width AND NOT x EQUAL label_width)
      set(x ${label_width})
      math(EXPR line_y "${line_y} + ${box_height} + ${gap}")
    endif()
    math(EXPR box_y "${y} + ${line_y}")
    math(EXPR text_x "${x} + 6")
    math(EXPR text_y "${box_y} + 15")
    string(APPEND boxes
      "  <rect x=\"${x}\" y=\"${box_y}\" width=\"${box_width}\" height=\"${box_height}\" rx=\"4\" class=\"library\"/>\n"
      "  <text x=\"${text_x}\" y=\"${text_y}\" class=\"library\">${member}</text>\n")
    math(EXPR x "${x} + ${box_width} + ${gap}")
  endforeach()
  math(EXPR row_height "${line_y} + ${box_height} + ${padding}")
  math(EXPR label_y "${y} + ${row_height} / 2 + 5")
  math(EXPR fill "${index} % 2")
  string(APPEND body
    "  <rect x=\"4\" y=\"${y}\" width=\"${width}\" height=\"${row_height}\" class=\"layer${fill}\"/>\n"
    "  <text x=\"14\" y=\"${label_y}\" class=\"layer\">${name}</text>\n"
    "${boxes}")
  math(EXPR y "${y} + ${row_height} + 4")
endforeach()

math(EXPR y "${y} + 18")
string(APPEND body "  <text x=\"14\" y=\"${y}\" class=\"note\">Each library may use the layers below its own; within a layer only its own folder and:</text>\n")
foreach(use IN LISTS VELMOR_LAYER_USES)
  math(EXPR y "${y} + 18")
  string(REPLACE "->" "&#8594;" use "${use}")
  string(APPEND body "  <text x=\"34\" y=\"${y}\" class=\"note\">${use}</text>\n")
endforeach()
math(EXPR height "${y} + 14")
math(EXPR total_width "${width} + 8")

file(WRITE "${OUTPUT}"
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${total_width}\" height=\"${height}\" "
  "viewBox=\"0 0 ${total_width} ${height}\">\n"
  "  <style>\n"
  "    rect.layer0 { fill: #eef3f8; stroke: #8aa4c0; }\n"
  "    rect.layer1 { fill: #f7f7f2; stroke: #8aa4c0; }\n"
  "    rect.library { fill: #ffffff; stroke: #4a6f94; }\n"
  "    text { font-family: DejaVu Sans Mono, monospace; font-size: 12px; fill: #1c2a38; }\n"
  "    text.layer { font-family: DejaVu Sans, sans-serif; font-size: 14px; font-weight: bold; }\n"
  "    text.note { font-family: DejaVu Sans, sans-serif; font-size: 13px; }\n"
  "  </style>\n"
  "  <rect x=\"0\" y=\"0\" width=\"${total_width}\" height=\"${height}\" fill=\"#ffffff\"/>\n"
  "${body}"
  "</svg>\n")
