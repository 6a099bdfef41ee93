import { useEffect, useRef } from 'react';

import { IS_MAC } from '../shell/shell';
import { boardKeyCommand } from './boardKeys';

// For the page's lifetime; the latest actions are used without subscribing again.
export function useBoardKeys(onNewNote: () => void, onFind: () => void): void {
  const actions = useRef({ onNewNote, onFind });
  actions.current = { onNewNote, onFind };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const command = boardKeyCommand(event, IS_MAC);
      if (!command) return;
      event.preventDefault();
      if (command === 'new-note') actions.current.onNewNote();
      else actions.current.onFind();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
