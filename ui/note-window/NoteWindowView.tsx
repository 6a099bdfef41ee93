import './noteWindow.css';

import { useState, type CSSProperties } from 'react';

import { PALETTE } from '../notes/model';
import { PageDialog } from '../shell/PageDialog';
import { usePageDialog } from '../shell/usePageDialog';
import { ChecklistView } from './ChecklistView';
import { ColorRow } from './ColorRow';
import { inkContentHeight } from './ink';
import { InkLayer } from './InkLayer';
import { NoteBar } from './NoteBar';
import { NoteToolbar } from './NoteToolbar';
import { collapsedTitle, DARK_COLOR, inkColorFor, unsavedText } from './noteWindowRules';
import { PenOptions } from './PenOptions';
import { useContentEditing } from './useContentEditing';
import { caretOnBodyPress, useEditorFocus } from './useEditorFocus';
import { FIRST_PEN_COLOR, useInkEditing } from './useInkEditing';
import { useStoredNote } from './useStoredNote';
import { useWindowActions } from './useWindowActions';

export interface NoteWindowViewProps {
  id: string;
}

// The root of a note window's page: one note, edited in place and saved on every change.
export function NoteWindowView({ id }: NoteWindowViewProps) {
  const stored = useStoredNote(id);
  const dialog = usePageDialog();
  const actions = useWindowActions(id, stored, dialog);
  const content = useContentEditing(stored);
  const ink = useInkEditing(stored.latestNote, stored.updateNote);
  const [colorRowOpen, setColorRowOpen] = useState(false);
  const { note, editorRef } = stored;
  useEditorFocus(editorRef, note, stored.editorKey);

  if (stored.noteMissing) return <div className="note-missing">This note was deleted.</div>;
  if (!note) return null;

  const { collapsed } = note;
  const palette = PALETTE[note.color];
  const rootClass = ['note', note.color === DARK_COLOR && 'note-dark', collapsed && 'collapsed']
    .filter(Boolean)
    .join(' ');
  const rootStyle = { '--note-bg': palette.bg, '--note-edge': palette.edge } as CSSProperties;
  const contentHeight = Math.max(inkContentHeight(note.strokes), ink.reachHeight);

  return (
    <div className={rootClass} style={rootStyle}>
      <NoteBar
        note={note}
        title={collapsed ? collapsedTitle(editorRef.current?.innerHTML ?? note.html) : ''}
        unsaved={stored.saveFailure === null ? null : unsavedText(stored.saveFailure)}
        onColour={() => setColorRowOpen((open) => !open)}
        actions={actions}
      />
      {colorRowOpen && !collapsed && (
        <ColorRow
          color={note.color}
          onPick={(color) => {
            stored.updateNote({ color }, true);
            setColorRowOpen(false);
          }}
        />
      )}
      <NoteToolbar hidden={collapsed} ink={ink} onFormat={content.applyFormat} onAddItem={content.addChecklistItem} />
      {ink.inkMode === 'pen' && !collapsed && <PenOptions ink={ink} />}
      <div className="note-body" hidden={collapsed} onMouseDown={(event) => caretOnBodyPress(event, editorRef.current)}>
        <div className="note-content" style={{ minHeight: `max(100%, ${contentHeight}px)` }}>
          <div
            key={stored.editorKey}
            ref={editorRef}
            // Its placeholder would be drawn through the ink of a note that has only ink.
            className={note.strokes.length > 0 ? 'editor inked' : 'editor'}
            contentEditable
            suppressContentEditableWarning
            role="textbox"
            aria-multiline="true"
            aria-label="Note text"
            data-placeholder="Write something…"
            onInput={content.commitEditorHtml}
            onPaste={content.handlePaste}
          />
          <ChecklistView
            items={note.checklist}
            onToggle={content.toggleItem}
            onText={content.setItemText}
            onRemove={content.removeItem}
            onAdd={content.addChecklistItem}
            onRemoveEmpty={content.removeEmptyItem}
          />
          <InkLayer
            strokes={note.strokes}
            mode={ink.inkMode}
            color={inkColorFor(note.color, ink.penColor, FIRST_PEN_COLOR)}
            size={ink.penSize}
            onChange={ink.commitStrokes}
            onReach={ink.reach}
            extent={contentHeight}
          />
        </div>
      </div>
      <footer className="note-tags" hidden={collapsed}>
        <input
          ref={stored.tagFieldRef}
          value={stored.tagText}
          placeholder="#tags"
          aria-label="Tags"
          onChange={(event) => stored.typeTags(event.target.value)}
          onBlur={content.saveTags}
          onKeyDown={(event) => {
            if (event.key === 'Enter') event.currentTarget.blur();
          }}
        />
      </footer>
      {dialog.request && <PageDialog request={dialog.request} />}
    </div>
  );
}
