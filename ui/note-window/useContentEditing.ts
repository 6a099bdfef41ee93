// Rich text, checklist and tags: each edit becomes a note change, delayed or immediate.
import { useCallback, type ClipboardEvent } from 'react';

import { sanitizeNoteHtml } from '../notes/sanitize';
import { parseTagInput } from '../notes/text';
import { checkFieldId, itemBefore, withItemText, withItemToggled, withNewItem, withoutItem } from './checklistEdits';
import type { FormatCommand } from './NoteToolbar';
import { pastedTextMarkup } from './lineBlocks';
import type { StoredNote } from './useStoredNote';

export interface ContentEditing {
  commitEditorHtml: () => void;
  applyFormat: (command: FormatCommand) => void;
  handlePaste: (event: ClipboardEvent<HTMLDivElement>) => void;
  addChecklistItem: () => void;
  toggleItem: (id: string) => void;
  setItemText: (id: string, text: string) => void;
  removeItem: (id: string) => void;
  removeEmptyItem: (id: string) => void;
  saveTags: () => void;
}

// After 0 ms, so the field rendered by the change exists.
function focusField(itemId: string): void {
  setTimeout(() => document.getElementById(checkFieldId(itemId))?.focus(), 0);
}

export function useContentEditing({
  editorRef,
  latestNote,
  updateNote,
  editorChanged,
  tagText,
}: StoredNote): ContentEditing {
  const items = useCallback(() => latestNote.current?.checklist ?? [], [latestNote]);

  // The editor keeps its content as the user made it; only the stored value is sanitised, when saved.
  const commitEditorHtml = editorChanged;

  const applyFormat = useCallback(
    (command: FormatCommand) => {
      editorRef.current?.focus();
      document.execCommand(command);
      commitEditorHtml();
    },
    [editorRef, commitEditorHtml],
  );

  const handlePaste = useCallback(
    (event: ClipboardEvent<HTMLDivElement>) => {
      event.preventDefault();
      const html = event.clipboardData.getData('text/html');
      const markup = html !== '' ? sanitizeNoteHtml(html) : pastedTextMarkup(event.clipboardData.getData('text/plain'));
      document.execCommand('insertHTML', false, markup);
      commitEditorHtml();
    },
    [commitEditorHtml],
  );

  const addChecklistItem = useCallback(() => {
    if (!latestNote.current) return;
    const { items: checklist, added } = withNewItem(items());
    updateNote({ checklist }, true);
    focusField(added.id);
  }, [latestNote, items, updateNote]);

  const toggleItem = useCallback(
    (id: string) => updateNote({ checklist: withItemToggled(items(), id) }, true),
    [items, updateNote],
  );

  const setItemText = useCallback(
    (id: string, text: string) => updateNote({ checklist: withItemText(items(), id, text) }, false),
    [items, updateNote],
  );

  const removeItem = useCallback(
    (id: string) => updateNote({ checklist: withoutItem(items(), id) }, true),
    [items, updateNote],
  );

  const removeEmptyItem = useCallback(
    (id: string) => {
      const previous = itemBefore(items(), id);
      updateNote({ checklist: withoutItem(items(), id) }, true);
      if (previous) focusField(previous.id);
    },
    [items, updateNote],
  );

  const saveTags = useCallback(() => updateNote({ tags: parseTagInput(tagText) }, true), [tagText, updateNote]);

  return {
    commitEditorHtml,
    applyFormat,
    handlePaste,
    addChecklistItem,
    toggleItem,
    setItemText,
    removeItem,
    removeEmptyItem,
    saveTags,
  };
}
