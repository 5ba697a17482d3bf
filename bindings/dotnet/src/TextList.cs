// SPDX-License-Identifier: MIT
// A list of texts each decoded when first read: the binding hands it out
// inside a ReadOnlyCollection, as it handed out arrays before, so a host
// sees the same type, the same answers and the same refusals to change it.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;

namespace Kestrova
{
    internal abstract class TextList : IList<string>
    {
        private readonly string?[] items;

        protected TextList(int count)
        {
            items = new string?[count];
        }

        // Text i; called at most once per text on one thread, and possibly
        // once more on another that reads it at the same time, whose text
        // is then dropped: every reader gets the first one kept.
        protected abstract string Make(int index);

        public string this[int index]
        {
            get
            {
                if ((uint)index >= (uint)items.Length)
                    throw new ArgumentOutOfRangeException(nameof(index));
                string? item = Volatile.Read(ref items[index]);
                if (item != null)
                    return item;
                string made = Make(index);
                // The empty string is one string already, and most texts are empty.
                if (made.Length == 0)
                    return made;
                return Interlocked.CompareExchange(ref items[index], made, null) ?? made;
            }
            set { throw ReadOnly(); }
        }

        public int Count
        {
            get { return items.Length; }
        }

        public bool IsReadOnly
        {
            get { return true; }
        }

        public int IndexOf(string item)
        {
                        for (int i = 0; i < items.Length; i++)
                if (string.Equals(this[i], item))
                    return i;
            return -1;
        }

        public bool Contains(string item)
        {
            return IndexOf(item) >= 0;
        }

        public void CopyTo(string[] array, int arrayIndex)
        {
            if (array == null)
                throw new ArgumentNullException(nameof(array));
            if (arrayIndex < 0)
                throw new ArgumentOutOfRangeException(nameof(arrayIndex));
            if (array.Length - arrayIndex < items.Length)
                throw new ArgumentException("the array has too few elements after arrayIndex", nameof(array));
            for (int i = 0; i < items.Length; i++)
                array[arrayIndex + i] = this[i];
        }

        public IEnumerator<string> GetEnumerator()
        {
            for (int i = 0; i < items.Length; i++)
                yield return this[i];
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        public void Add(string item)
        {
            throw ReadOnly();
        }

        public void Clear()
        {
            throw ReadOnly();
        }

        public void Insert(int index, string item)
        {
            throw ReadOnly();
        }

        public bool Remove(string item)
        {
            throw ReadOnly();
        }

        public void RemoveAt(int index)
        {
            throw ReadOnly();
        }

        private static NotSupportedException ReadOnly()
        {
            return new NotSupportedException("the collection is read-only");
        }
    }
}
