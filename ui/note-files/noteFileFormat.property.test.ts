import { strToU8, zipSync } from 'fflate';
import fc from 'fast-check';
import { expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { propertyRuns } from '../notes/testing/propertyRuns';
import { NoteFileError } from './noteFileError';
import { buildNoteFile, parseNoteFile } from './noteFileFormat';

const noteArb: fc.Arbitrary<Note> = fc
  .record({
    id: fc.string({ minLength: 1, maxLength: 12 }),
    html: fc.oneof(fc.constant(''), fc.string({ maxLength: 40 }), fc.constant('<b>bold</b><br><ul><li>x</li></ul>')),
    tags: fc.array(fc.string({ maxLength: 8 }), { maxLength: 3 }),
    pinned: fc.boolean(),
    createdAt: fc.integer({ min: 0, max: 2 ** 42 }),
    checklist: fc.array(fc.record({ id: fc.string({ maxLength: 6 }), text: fc.string({ maxLength: 12 }), done: fc.boolean() }), {
      maxLength: 3,
    }),
  })
  .map((fields) => createNote({ ...fields, updatedAt: fields.createdAt }));

// Changes to the bytes of an archive: bytes overwritten, a cut, bytes inserted or removed.
const mutationArb = fc.oneof(
  fc.record({ kind: fc.constant('set' as const), at: fc.nat(), value: fc.integer({ min: 0, max: 255 }) }),
  fc.record({ kind: fc.constant('cut' as const), at: fc.nat() }),
  fc.record({ kind: fc.constant('insert' as const), at: fc.nat(), bytes: fc.uint8Array({ maxLength: 8 }) }),
  fc.record({ kind: fc.constant('remove' as const), at: fc.nat(), count: fc.integer({ min: 1, max: 8 }) }),
);
type Mutation = typeof mutationArb extends fc.Arbitrary<infer M> ? M : never;

function mutate(bytes: Uint8Array, mutations: readonly Mutation[]): Uint8Array {
  let out = Uint8Array.from(bytes);
  for (const m of mutations) {
    const at = out.length === 0 ? 0 : m.at % out.length;
    if (m.kind === 'set') {
      if (out.length > 0) out[at] = m.value;
    } else if (m.kind === 'cut') {
      out = out.slice(0, at);
    } else if (m.kind === 'insert') {
      out = Uint8Array.from([...out.subarray(0, at), ...m.bytes, ...out.subarray(at)]);
    } else {
      out = Uint8Array.from([...out.subarray(0, at), ...out.subarray(at + m.count)]);
    }
  }
  return out;
}

// A read gives every note of the file or nothing: any other outcome than a NoteFileError fails.
function readOrRefuse(bytes: Uint8Array): void {
  let parsed;
  try {
    parsed = parseNoteFile(bytes);
  } catch (error) {
    expect(error).toBeInstanceOf(NoteFileError);
    return;
  }
  expect(parsed.notes.length).toBeGreaterThan(0);
  for (const note of parsed.notes) {
    expect(typeof note.id).toBe('string');
    expect(Array.isArray(note.checklist) && Array.isArray(note.strokes) && Array.isArray(note.tags)).toBe(true);
  }
}

it('reads a mutated archive made by the writer, or refuses it with a NoteFileError', () => {
  fc.assert(
    fc.property(fc.array(noteArb, { minLength: 1, maxLength: 4 }), fc.array(mutationArb, { maxLength: 4 }), (notes, mutations) => {
      readOrRefuse(mutate(buildNoteFile(notes, 'title', 1), mutations));
    }),
    propertyRuns(300),
  );
});

it('reads an archive of any JSON entries, or refuses it with a NoteFileError', () => {
  const manifestArb = fc.oneof(
    fc.jsonValue(),
    fc.record({ format: fc.constant('quillet'), version: fc.oneof(fc.constant(1), fc.jsonValue()) }),
  );
  const notesArb = fc.oneof(fc.jsonValue(), fc.record({ notes: fc.array(fc.jsonValue(), { maxLength: 4 }) }));
  fc.assert(
    fc.property(manifestArb, notesArb, (manifest, notes) => {
      const bytes = zipSync({
        'manifest.json': strToU8(JSON.stringify(manifest) ?? ''),
        'notes.json': strToU8(JSON.stringify(notes) ?? ''),
      });
      readOrRefuse(bytes);
    }),
    propertyRuns(300),
  );
});
