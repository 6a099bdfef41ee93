// The element names the sanitiser keeps and the ones it drops with their content.

// Upper case, as the parser reports HTML element names.
export const ALLOWED_TAGS: ReadonlySet<string> = new Set([
  'B',
  'STRONG',
  'I',
  'EM',
  'U',
  'S',
  'STRIKE',
  'DEL',
  'UL',
  'OL',
  'LI',
  'DIV',
  'P',
  'BR',
  'SPAN',
]);

// These vanish with everything inside them.
export const DROPPED_TAGS: ReadonlySet<string> = new Set(['SCRIPT', 'STYLE', 'IFRAME', 'OBJECT', 'TEMPLATE']);
