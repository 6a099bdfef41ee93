// The main window's page: every note as a card, with search, tags, import and export.
import './board.css';
import '../sync/sync.css';

import { useCallback, useMemo, useRef, useState } from 'react';

import { useAccountInit } from '../account/hooks';
import { deleteNote } from '../notes/bridge';
import type { Note } from '../notes/model';
import { collectTags, noteMatchesSearch, sortNotesForBoard } from '../notes/text';
import { PageDialog } from '../shell/PageDialog';
import { QUICK_CAPTURE_LABEL } from '../shell/shell';
import { usePageDialog } from '../shell/usePageDialog';
import { SyncChip } from '../sync/SyncChip';
import { useNotesSync } from '../sync/useNotesSync';
import { BoardAccountPanel } from './BoardAccountPanel';
import { BoardGrid } from './BoardGrid';
import { BoardHeader } from './BoardHeader';
import {
  DELETE_QUESTION,
  failureText,
  footerText,
  SAVE_FAILED_TEXT,
  savedToast,
  type ComingSoonKind,
} from './boardTexts';
import { AboutDialog } from './AboutDialog';
import { ComingSoonDialog } from './ComingSoonDialog';
import { exportAllEntry, exportShownEntry, type ExportEntry } from './exportEntries';
import { ImportDialog } from './ImportDialogs';
import { exportNotesFile } from '../note-files/noteFileHost';
import { newNoteFromBoard, openNoteFromBoard } from './noteOpening';
import { useSelectedTag } from './selectedTag';
import { TagRow } from './TagRow';
import { UpdateDialog } from './UpdateDialog';
import { useBoardKeys } from './useBoardKeys';
import { useBoardNotes } from './useBoardNotes';
import { usePendingOpenImports, useReopenOpenNotes } from './useBoardStartup';
import { useImportQueue } from './useImportQueue';
import { useToast } from './useToast';

// Failures of background steps (opening, creating, deleting) are not shown.
const ignoreFailure = () => undefined;

// The board syncs notes, not preferences.
const NO_PREFERENCES: string[] = [];
const NO_CHANGES: unknown[] = [];
const ACCOUNT_CONFIG = { syncPrefs: false };
const applyNoPreferences = () => undefined;

export function BoardView() {
  useAccountInit('quillet', NO_PREFERENCES, NO_CHANGES, applyNoPreferences, ACCOUNT_CONFIG);
  const syncInfo = useNotesSync();
  const { notes, reloadNotes } = useBoardNotes();
  useReopenOpenNotes();
  const [toast, showToast] = useToast();
  const imports = useImportQueue(reloadNotes, showToast);
  usePendingOpenImports(imports.importPaths);

  const [search, setSearch] = useState('');
  const [comingSoon, setComingSoon] = useState<ComingSoonKind | null>(null);
  const [aboutOpen, setAboutOpen] = useState(false);
  const closeAbout = useCallback(() => setAboutOpen(false), []);
  const [accountOpen, setAccountOpen] = useState(false);
  const openAccount = useCallback(() => setAccountOpen(true), []);
  const closeAccount = useCallback(() => setAccountOpen(false), []);
  const searchRef = useRef<HTMLInputElement>(null);
  const confirmation = usePageDialog();

  const tags = useMemo(() => collectTags(notes), [notes]);
  const [selectedTag, setSelectedTag] = useSelectedTag(tags);
  // The sort is stable, so filtering the sorted notes gives the order sorting the filtered ones would,
  // and a keystroke does not sort again.
  const sorted = useMemo(() => sortNotesForBoard(notes), [notes]);
  const shown = useMemo(
    () => sorted.filter((note) => noteMatchesSearch(note, search, selectedTag)),
    [sorted, search, selectedTag],
  );
  const filtered = shown.length !== notes.length;
  // The export-all entry sorts every note, so it is built per change of the notes, not per keystroke.
  const exportAll = useMemo(() => exportAllEntry(notes), [notes]);
  const exportEntries = useMemo(
    () => [exportAll, exportShownEntry(shown, filtered, selectedTag)],
    [exportAll, shown, filtered, selectedTag],
  );

  const newNote = useCallback(() => void newNoteFromBoard(reloadNotes).catch(ignoreFailure), [reloadNotes]);
  useBoardKeys(newNote, () => searchRef.current?.focus());

  const openNote = useCallback((note: Note) => void openNoteFromBoard(note).catch(ignoreFailure), []);
  const { confirm } = confirmation;
  // Nothing is deleted before the answer; a failed delete leaves the card.
  const askToDelete = useCallback(
    (note: Note) =>
      void confirm(DELETE_QUESTION)
        .then(async (ok) => {
          if (!ok) return;
          await deleteNote(note.id);
          await reloadNotes();
        })
        .catch(ignoreFailure),
    [confirm, reloadNotes],
  );

  const exportNotes = async (entry: ExportEntry) => {
    try {
      const path = await exportNotesFile(entry.notes, entry.fileTitle, entry.manifestTitle);
      if (path) showToast(savedToast(entry.notes.length));
    } catch (failure) {
      showToast(failureText(failure, SAVE_FAILED_TEXT));
    }
  };

  return (
    <div className="board">
      <BoardHeader
        search={search}
        onSearch={setSearch}
        searchRef={searchRef}
        shortcut={QUICK_CAPTURE_LABEL}
        onNewNote={newNote}
        exportDisabled={notes.length === 0}
        exportEntries={exportEntries}
        onExport={(entry) => void exportNotes(entry)}
        onPickFile={() => void imports.pickImportFile()}
        onComingSoon={setComingSoon}
        onAbout={() => setAboutOpen(true)}
      >
        <SyncChip info={syncInfo} onClick={openAccount} />
        <button type="button" className="btn ghost" title="Optional Vantorel account" onClick={openAccount}>
          Account
        </button>
      </BoardHeader>
      <TagRow tags={tags} selected={selectedTag} onSelect={setSelectedTag} />
      <BoardGrid
        shown={shown}
        listKey={JSON.stringify([selectedTag, search])}
        hasNotes={notes.length > 0}
        shortcut={QUICK_CAPTURE_LABEL}
        onOpen={openNote}
        onDelete={askToDelete}
      />
      <footer className="board-foot">{footerText(notes.length, QUICK_CAPTURE_LABEL)}</footer>
      {comingSoon && <ComingSoonDialog kind={comingSoon} onClose={() => setComingSoon(null)} />}
      {imports.dialog && (
        <ImportDialog
          dialog={imports.dialog}
          // A failure while importing leaves the preview open and shows nothing.
          onImport={() => void imports.runImport().catch(ignoreFailure)}
          onClose={imports.closeImportDialog}
        />
      )}
      {confirmation.request && <PageDialog request={confirmation.request} />}
      {toast !== null && (
        <div className="toast" role="status">
          {toast}
        </div>
      )}
      {aboutOpen && <AboutDialog onClose={closeAbout} />}
      {accountOpen && <BoardAccountPanel info={syncInfo} onClose={closeAccount} />}
      <UpdateDialog />
    </div>
  );
}
