// A dialog holds the keyboard while it is shown (see keyboardHold): it takes the focus, and the focus goes
// back where it was once it closes.
import { useEffect, useRef, type RefObject } from 'react';

import { holdKeyboard } from './keyboardHold';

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
    const before = document.activeElement;
    const hold = holdKeyboard();
    hold.show({ box: dialog, first: first?.current ?? null, onEscape: () => escape.current?.() });
    return () => {
      hold.release();
      const now = document.activeElement;
      const focusLeftWithDialog = now === null || now === document.body || dialog.contains(now);
      if (focusLeftWithDialog && before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [box, first, shows]);
}
