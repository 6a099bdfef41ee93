// A dialog holds the keyboard while it is shown: it takes the focus, Tab and Shift+Tab go round its own
// controls, Escape answers as its Cancel, and the focus goes back where it was once it closes. Of two
// dialogs shown at once (an update offer over the about box) only the one shown last listens.
import { useEffect, useRef, type RefObject } from 'react';

import { nextTabStop } from './tabStops';

const shownDialogs: object[] = [];

export interface DialogFocus {
  // The control that has the focus when the dialog shows; without one the box itself takes it.
  first?: RefObject<HTMLElement | null>;
  // Without one Escape does nothing.
  onEscape?: () => void;
  // What the box shows: a box kept for the next thing it shows takes the focus again.
  shows?: unknown;
}

export function useDialogFocus(box: RefObject<HTMLElement | null>, { first, onEscape, shows }: DialogFocus): void {
  const escape = useRef(onEscape);
  useEffect(() => {
    escape.current = onEscape;
  });

  useEffect(() => {
    const dialog = box.current;
    if (!dialog) return;
    const token = {};
    const before = document.activeElement;
    shownDialogs.push(token);
    (first?.current ?? dialog).focus();

    const onKey = (event: KeyboardEvent) => {
      if (shownDialogs[shownDialogs.length - 1] !== token) return;
      // WebKitGTK names the key of Shift+Tab (ISO_Left_Tab) "Unidentified"; its code is still Tab.
      const tab = event.key === 'Tab' || event.code === 'Tab';
      if (tab && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        nextTabStop(dialog, document.activeElement, event.shiftKey).focus();
      } else if (event.key === 'Escape' && escape.current) {
        event.preventDefault();
        escape.current();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      shownDialogs.splice(shownDialogs.indexOf(token), 1);
      const now = document.activeElement;
      const focusLeftWithDialog = now === null || now === document.body || dialog.contains(now);
      if (focusLeftWithDialog && before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [box, first, shows]);
}
