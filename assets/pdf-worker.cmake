# Copies pdf.js's worker script with one call added where pdf.js has mapped a font's codes to its
# glyphs: pdf-font-text.js then reads the glyphs of fonts that carry no map of their characters.
#   cmake -DSOURCE=<pdf.worker.js> -DOUTPUT=<file> -P pdf-worker.cmake
file(READ ${SOURCE} _source)
set(_anchor "    if (charCodeToGlyphId.length === 0) {")
string(FIND "${_source}" "${_anchor}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${SOURCE}: the place of pdf-font-text.js's call is not found "
                      "(another version of pdf.js?)")
endif()
string(CONCAT _call
  "    self.VaredidaGlyphText?.(this, properties, tables, charCodeToGlyphId, {"
  "ToUnicodeMap: _to_unicode_map.ToUnicodeMap, "
  "IdentityToUnicodeMap: _to_unicode_map.IdentityToUnicodeMap, "
  "glyphsUnicode: (0, _glyphlist.getGlyphsUnicode)(), "
  "unicodeForGlyph: _unicode.getUnicodeForGlyph});\n")
string(REPLACE "${_anchor}" "${_call}${_anchor}" _source "${_source}")
file(WRITE ${OUTPUT} "${_source}")
