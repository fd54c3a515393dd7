# Writes WEB_DIR/index.html from TEMPLATE with the size and a content version of each of
# the files the page loads.
foreach(name js wasm data)
  set(file "${WEB_DIR}/jetfall.${name}")
  file(SIZE "${file}" size)
  file(SHA256 "${file}" hash)
  string(SUBSTRING "${hash}" 0 12 version)
  string(TOUPPER "${name}" key)
  set(JETFALL_${key}_SIZE ${size})
  set(JETFALL_${key}_VERSION ${version})
endforeach()
configure_file("${TEMPLATE}" "${WEB_DIR}/index.html" @ONLY)
