// A fake desktop host for the board's tests: it keeps notes, layout and files, and records commands.
import { screen } from '@testing-library/react';

import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge';
import type { UpdateInfo } from '../../host/updater';
import type { WireMonitor } from '../../host/window';
import { answerNoteCommand, NOT_A_NOTE_COMMAND } from '../../notes/testing/fakeNoteStore';
import type { LayoutMap } from '../../notes/layout';
import { createNote, type Note } from '../../notes/model';
import { buildNoteFile } from '../../note-files/noteFileFormat';

export interface BoardHost {
  bridge: FakeBridge;
  notes: Note[];
  layout: LayoutMap;
  // Every command with its arguments, in call order.
  calls: [string, unknown][];
  // Commands that fail with a plain error text, as the host's do.
  failing: Set<string>;
  // Ids whose window the host refuses to open.
  failingWindows: Set<string>;
  pending: string[];
  files: Map<string, Uint8Array>;
  // The open panel's answer; null is a cancel. A promise keeps the panel open until it settles.
  pickedPath: string | null | Promise<string | null>;
  // The updater's answer to a check.
  update: UpdateInfo | null;
  // Runs at each take of the pending paths, before the host answers.
  onTake?: () => void;
  // The next call of each command here waits for its promise before it is answered.
  held: Map<string, Promise<void>>;
}

export const WORK_AREA: WireMonitor = {
  name: 'screen',
  position: { x: 0, y: 0 },
  size: { width: 1000, height: 800 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 1000, height: 800 } },
  scaleFactor: 1,
};

export function installBoardHost(notes: Note[] = [], layout: LayoutMap = {}): BoardHost {
  const host: BoardHost = {
    bridge: undefined as unknown as FakeBridge,
    notes: structuredClone(notes),
    layout: structuredClone(layout),
    calls: [],
    failing: new Set(),
    failingWindows: new Set(),
    pending: [],
    files: new Map(),
    pickedPath: null,
    update: null,
    held: new Map(),
  };
  host.bridge = installFakeBridge(async (cmd, args) => {
    host.calls.push([cmd, args instanceof Uint8Array ? args : structuredClone(args)]);
    const a = args as Record<string, unknown>;
    const hold = host.held.get(cmd);
    host.held.delete(cmd);
    await hold;
    if (host.failing.has(cmd)) throw `${cmd} failed`;
    const stored = answerNoteCommand(host, cmd, a);
    if (stored !== NOT_A_NOTE_COMMAND) return stored;
    switch (cmd) {
      case 'get_layout':
        return structuredClone(host.layout);
      case 'open_note_window':
        if (host.failingWindows.has(a.id as string)) throw 'no window';
        return null;
      case 'plugin:window|available_monitors':
        return [WORK_AREA];
      case 'plugin:window|primary_monitor':
        return WORK_AREA;
      case 'take_pending_open':
        host.onTake?.();
        return host.pending.splice(0);
      case 'read_file_bytes': {
        const bytes = host.files.get(a.path as string);
        if (!bytes) throw 'No such file or directory';
        return bytes.slice().buffer;
      }
      case 'plugin:dialog|open':
        return host.pickedPath;
      case 'plugin:updater|check':
        return structuredClone(host.update);
      default:
        return null;
    }
  });
  return host;
}

// Holds the next call of the command; the returned function lets it be answered.
export function holdNext(host: BoardHost, cmd: string): () => void {
  let release = () => undefined as void;
  host.held.set(cmd, new Promise((resolve) => (release = resolve)));
  return release;
}

export const commands = (host: BoardHost, ...names: string[]) =>
  host.calls.filter(([cmd]) => names.includes(cmd)).map(([, args]) => args as Record<string, unknown>);

// A note file of `count` notes titled "note 1", "note 2"... with ids "f1", "f2"...
export function noteFileOf(count: number): Uint8Array {
  const notes = Array.from({ length: count }, (_, index) =>
    createNote({ id: `f${index + 1}`, html: `note ${index + 1}` }),
  );
  return buildNoteFile(notes);
}

export const dialogTexts = () =>
  [...document.querySelectorAll('.modal')].map((box) => box.textContent);

export const cardTitles = () => [...document.querySelectorAll('.card h3')].map((title) => title.textContent);

export const menuItem = (name: string) => screen.getByRole('menuitem', { name });
