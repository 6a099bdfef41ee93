import { useCallback, useState, type ReactNode, type RefObject } from 'react';

import { APP_NAME } from '../shell/shell';
import { newNoteTitle, type ComingSoonKind } from './boardTexts';
import type { ExportEntry } from './exportEntries';
import { HeaderMenu } from './HeaderMenu';

// The last part of the product name is drawn in the accent colour.
const ACCENT_LENGTH = 2;

export interface BoardHeaderProps {
  search: string;
  onSearch: (text: string) => void;
  searchRef: RefObject<HTMLInputElement | null>;
  shortcut: string;
  onNewNote: () => void;
  exportDisabled: boolean;
  exportEntries: ExportEntry[];
  onExport: (entry: ExportEntry) => void;
  onPickFile: () => void;
  onComingSoon: (kind: ComingSoonKind) => void;
  onAbout: () => void;
  // Header widgets that stand between the import menu and "About".
  children?: ReactNode;
}

type MenuName = 'export' | 'import';

// One header menu is open at a time: opening one closes the other, and a menu closes only itself.
function useOpenMenu() {
  const [openMenu, setOpenMenu] = useState<MenuName | null>(null);
  const changeFor = useCallback(
    (name: MenuName) => (open: boolean) => setOpenMenu((current) => (open ? name : current === name ? null : current)),
    [],
  );
  return { openMenu, changeFor };
}

export function BoardHeader(props: BoardHeaderProps) {
  const { search, onSearch, searchRef, shortcut, onNewNote, exportDisabled, exportEntries, onExport } = props;
  const { onPickFile, onComingSoon, onAbout, children } = props;
  const { openMenu, changeFor } = useOpenMenu();
  return (
    <header className="board-top">
      <img src="/quillet-icon.png" width={30} height={30} alt="" />
      <h1>
        {APP_NAME.slice(0, -ACCENT_LENGTH)}
        <span>{APP_NAME.slice(-ACCENT_LENGTH)}</span>
      </h1>
      <input
        ref={searchRef}
        id="search"
        className="search"
        type="search"
        placeholder="Search notes, checklists and #tags"
        value={search}
        onChange={(event) => onSearch(event.target.value)}
      />
      <button type="button" className="btn primary" title={newNoteTitle(shortcut)} onClick={onNewNote}>
        + New note
      </button>
      <HeaderMenu
        label="Export ▾"
        disabled={exportDisabled}
        open={openMenu === 'export' && !exportDisabled}
        onOpenChange={changeFor('export')}
        items={exportEntries.map((entry) => ({
          label: entry.label,
          disabled: entry.disabled,
          onSelect: () => onExport(entry),
        }))}
      />
      <HeaderMenu
        label="Import ▾"
        open={openMenu === 'import'}
        onOpenChange={changeFor('import')}
        items={[
          { label: 'From a Quillet file…', onSelect: onPickFile },
          { label: 'From Mac Stickies…', onSelect: () => onComingSoon('mac') },
          { label: 'From Windows Sticky Notes…', onSelect: () => onComingSoon('windows') },
        ]}
      />
      {children}
      <button type="button" className="btn ghost" onClick={onAbout}>
        About
      </button>
    </header>
  );
}
